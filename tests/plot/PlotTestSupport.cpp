#include "tests/plot/PlotTestSupport.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace plottest {

std::string Why(const runtime::Status& status) { return status ? std::string() : status.error().What(); }

plot::Terrain Plane(double half, double z) {
  plot::Terrain t;
  t.positions = {{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}};
  t.indices = {0, 1, 2, 0, 2, 3};
  return t;
}

plot::Terrain Pyramid(double half, double height) {
  plot::Terrain t;
  t.positions = {{-half, -half, 0.0}, {half, -half, 0.0}, {half, half, 0.0}, {-half, half, 0.0}, {0.0, 0.0, height}};
  t.indices = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
  return t;
}

plot::Flight FlightThrough(const std::vector<Point3>& positions, int first) {
  plot::Flight flight;
  for (std::size_t k = 0; k < positions.size(); ++k) {
    plot::FlightFrame f;
    f.frame = first + static_cast<int>(k);
    f.position = positions[k];
    f.horizontalFov = 1.0f;
    flight.frames.push_back(f);
  }
  return flight;
}

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tolvarin-plot-XXXXXX").string();
  if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  EXPECT_FALSE(path_.empty()) << "cannot make a scratch folder";
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> ScratchFolder::Entries() const {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(path_, ec)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

} // namespace plottest

namespace {

/// cairo and fontconfig keep fonts cached for the life of the process; freeing them when the tests
/// end lets the leak checker see only what the plot code itself leaves behind.
class FontCachesReleased : public testing::Environment {
public:
  void TearDown() override {
    cairo_debug_reset_static_data();
    FcFini();
  }
};

[[maybe_unused]] testing::Environment* const kFontCaches = testing::AddGlobalTestEnvironment(new FontCachesReleased);

} // namespace
