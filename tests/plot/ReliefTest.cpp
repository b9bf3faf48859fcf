// The relief's shading: smooth across the edges of a coarse mesh, lit from the north-west.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "plot/Relief.h"
#include "plot/TerrainNormals.h"
#include "tests/plot/PlotTestSupport.h"

namespace {

/// The brightness (sum of the channels, 0 to 765) of each pixel of a relief image.
class Brightness {
public:
  explicit Brightness(cairo_surface_t* image)
      : image_(image), data_(cairo_image_surface_get_data(image)), stride_(cairo_image_surface_get_stride(image)) {}
  ~Brightness() { cairo_surface_destroy(image_); }
  Brightness(const Brightness&) = delete;
  Brightness& operator=(const Brightness&) = delete;
  int At(int i, int j) const {
    const auto argb = reinterpret_cast<const std::uint32_t*>(data_ + j * stride_)[i];
    return static_cast<int>(((argb >> 16) & 0xff) + ((argb >> 8) & 0xff) + (argb & 0xff));
  }

private:
  cairo_surface_t* image_;
  const unsigned char* data_;
  int stride_;
};

TEST(Relief, APyramidsFacesDifferInLightWithSmoothGradientsAcrossTheirEdges) {
  // Four faces, five vertices; nodes a tenth of a unit apart from (-10, 10).
  const plot::Terrain pyramid = plottest::Pyramid(8.0, 4.0);
  const std::vector<Point3> normals = plot::SmoothNormals(pyramid);
  const plot::GridLayout layout{-10.0, 10.0, 0.1, 201, 201};
  plot::HeightGrid grid;
  ASSERT_EQ(plottest::Why(plot::RasteriseTerrain(pyramid, layout, grid, normals)), "");
  ASSERT_TRUE(grid.HasSlopes());
  cairo_surface_t* image = plot::MakeReliefImage(grid);
  ASSERT_NE(image, nullptr);
  const Brightness light(image);
  auto node = [&](double x, double y) {
    return std::pair{static_cast<int>(std::lround((x - layout.x0) / layout.step)),
                     static_cast<int>(std::lround((layout.y0 - y) / layout.step))};
  };
  auto at = [&](double x, double y) {
    const auto [i, j] = node(x, y);
    return light.At(i, j);
  };
  // Mid-faces at one height (so one tint): lit from the north-west, the north and west faces are
  // brighter than the south and east ones.
  const int north = at(0.0, 4.0), west = at(-4.0, 0.0), south = at(0.0, -4.0), east = at(4.0, 0.0);
  EXPECT_GT(north, south + 60);
  EXPECT_GT(west, east + 60);

  // Along the ring at that height from the west face's middle round the south-west corner to the
  // south face's middle: the light changes in small steps, not at once at the edge.
  const int change = std::abs(west - south);
  ASSERT_GT(change, 60);
  int previous = west;
  int largestStep = 0;
  for (double s = 0.0; s <= 8.0; s += layout.step) {
    const double x = s <= 4.0 ? -4.0 : -4.0 + (s - 4.0);
    const double y = s <= 4.0 ? -s : -4.0;
    const int now = at(x, y);
    largestStep = std::max(largestStep, std::abs(now - previous));
    previous = now;
  }
  EXPECT_LT(largestStep, change / 4) << "west " << west << ", south " << south;
}

TEST(Relief, VerticesSplitPerFaceShadeAsSmoothlyAsSharedOnes) {
  // The same pyramid with each face's vertices its own, as a flat-shaded mesh is written.
  const plot::Terrain shared = plottest::Pyramid(8.0, 4.0);
  plot::Terrain split;
  for (std::uint32_t index : shared.indices) {
    split.indices.push_back(static_cast<std::uint32_t>(split.positions.size()));
    split.positions.push_back(shared.positions[index]);
  }
  const std::vector<Point3> a = plot::SmoothNormals(shared);
  const std::vector<Point3> b = plot::SmoothNormals(split);
  for (std::size_t k = 0; k < split.indices.size(); ++k) {
    const Point3& expected = a[shared.indices[k]];
    EXPECT_NEAR(b[k].x, expected.x, 1e-6);
    EXPECT_NEAR(b[k].y, expected.y, 1e-6);
    EXPECT_NEAR(b[k].z, expected.z, 1e-6);
  }
  // The apex faces straight up; a base corner between its two faces, upward.
  EXPECT_NEAR(a[4].z, 1.0, 1e-6);
  EXPECT_GT(a[0].z, 0.0f);
  EXPECT_LT(a[0].x, 0.0f);
  EXPECT_LT(a[0].y, 0.0f);
}

} // namespace
