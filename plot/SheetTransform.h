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

/// The profile: the distance flown in plan to the right, world Z up. One scale for both axes where
/// the sheet allows it, so that slopes and the camera's pitch show at their true angles; else the
/// heights are stretched by a round factor (Exaggeration()).
struct ProfileTransform {
  PageBox box;
  double leftDistance = 0.0;  ///< distance at box.left
  double bottomZ = 0.0;       ///< height at box.bottom
  double scale = 1.0;         ///< page units per world unit along the distance
  double heightScale = 1.0;   ///< page units per world unit up
  double Exaggeration() const { return heightScale / scale; }
  PagePoint PageFromDistanceHeight(double distance, double z) const {
    return {box.left + (distance - leftDistance) * scale, box.bottom - (z - bottomZ) * heightScale};
  }
  double DistanceAt(double x) const { return leftDistance + (x - box.left) / scale; }
  double HeightAt(double y) const { return bottomZ + (box.bottom - y) / heightScale; }
};

} // namespace plot
