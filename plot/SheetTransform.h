#pragma once
// Page coordinates of the sheet's two views. Page units are pixels for PNG and points for SVG and
// PDF; x runs right, y runs down, as in cairo's user space.

namespace plot {

struct PagePoint {
  double x = 0.0, y = 0.0;
};

struct PageBox {
  double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
  double Width() const { return right - left; }
  double Height() const { return bottom - top; }
};

/// The plan view: world X east to the right, world Y north up, one scale for both axes.
struct PlanTransform {
  PageBox box;
  double worldLeft = 0.0;  ///< world X at box.left
  double worldTop = 0.0;   ///< world Y at box.top
  double scale = 1.0;      ///< page units per world unit
  PagePoint PageFromWorld(double x, double y) const {
    return {box.left + (x - worldLeft) * scale, box.top + (worldTop - y) * scale};
  }
};

/// The elevation view: frame number to the right, world Z up.
struct ElevationTransform {
  PageBox box;
  double firstFrame = 0.0, lastFrame = 1.0;  ///< frames at box.left and box.right
  double bottomZ = 0.0, topZ = 1.0;          ///< heights at box.bottom and box.top
  PagePoint PageFromFrameHeight(double frame, double z) const {
    return {box.left + (frame - firstFrame) / (lastFrame - firstFrame) * box.Width(),
            box.bottom - (z - bottomZ) / (topZ - bottomZ) * box.Height()};
  }
};

} // namespace plot
