/*
 * Gives the plot tests inputs of known geometry and the means to measure their output. Flights and
 * terrains are built from plain numbers; a written SVG is read back as text, and its path points
 * are picked out by the miter limit in their style. Linking this code in also registers a global
 * test environment that frees the font caches after the last test.
 */
#include "tests/plot/PlotTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "plot/SheetText.h"

namespace plottest {

std::string Why(const base::Status& status) { return status ? std::string() : status.error().What(); }

plot::Terrain Plane(double half, double z) {
  plot::Terrain t;
  t.positions = {{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}};
  // Both triangles share the diagonal 0-2 and run counter-clockwise seen from above, so their
  // normals point up.
  t.indices = {0, 1, 2, 0, 2, 3};
  return t;
}

plot::Terrain Pyramid(double half, double height) {
  plot::Terrain t;
  t.positions = {{-half, -half, 0.0}, {half, -half, 0.0}, {half, half, 0.0}, {-half, half, 0.0}, {0.0, 0.0, height}};
  // Each triangle joins one base edge to the apex, vertex 4; the base itself has no triangle.
  t.indices = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
  return t;
}

plot::Flight FlightThrough(const std::vector<Point3>& positions, int first) {
  plot::Flight flight;
  for (std::size_t k = 0; k < positions.size(); ++k) {
    plot::FlightFrame f;
    // The cast keeps the sum signed, so a negative first works: -1000 is followed by -999.
    f.frame = first + static_cast<int>(k);
    f.position = positions[k];
    f.horizontalFov = 1.0f;
    flight.frames.push_back(f);
  }
  return flight;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<plot::PagePoint> MarkedPathPoints(const std::string& svg, double mark) {
  std::ostringstream limit;
  // The closing semicolon keeps a mark of 10 from matching 100. The match is textual, so the mark
  // must print here with the same digits as in the file.
  limit << "stroke-miterlimit:" << mark << ";";
  std::vector<plot::PagePoint> points;
  // Scanned by hand: std::regex recurses per character and overflows the stack on the megabytes
  // of a relief image.
  const std::string open = "<path style=\"", between = "\" d=\"";
  for (std::size_t at = svg.find(open); at != std::string::npos; at = svg.find(open, at + 1)) {
    const std::size_t styleEnd = svg.find(between, at + open.size());
    if (styleEnd == std::string::npos) break;
    const std::string style = svg.substr(at + open.size(), styleEnd - at - open.size());
    // A quote inside the style means the separator found belongs to a later attribute or element.
    if (style.find('"') != std::string::npos || style.find(limit.str()) == std::string::npos) continue;
    const std::size_t dStart = styleEnd + between.size();
    const std::size_t dEnd = svg.find('"', dStart);
    if (dEnd == std::string::npos) break;
    std::istringstream d(svg.substr(dStart, dEnd - dStart));
    std::string command;
    while (d >> command) {
      EXPECT_TRUE(command == "M" || command == "L") << "unexpected path command " << command;
      plot::PagePoint p;
      d >> p.x >> p.y;
      // "M 1 2 L 3 4" followed by "M 3 4 L 5 6" gives three points. Neighbouring frames that land
      // on one page point merge too.
      if (points.empty() || points.back().x != p.x || points.back().y != p.y) points.push_back(p);
    }
  }
  return points;
}

double DistanceToPolyline(const plot::PagePoint& p, const std::vector<plot::PagePoint>& line) {
  double nearest = std::numeric_limits<double>::infinity();
  for (std::size_t k = 0; k < line.size(); ++k) {
    const plot::PagePoint& a = line[k];
    // The last round pairs the final point with itself, which lets a line of one point work; an
    // empty line gives infinity.
    const plot::PagePoint& b = line[k + 1 < line.size() ? k + 1 : k];
    const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
    // Clamping keeps the foot on the segment: from (13, 4) to the segment (0, 0)-(10, 0), t is
    // 1.3, cut to 1, and the distance is 5.
    const double t = length2 > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
    nearest = std::min(nearest, std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)));
  }
  return nearest;
}

} // namespace plottest

namespace {

/// cairo and fontconfig keep fonts cached for the life of the process; freeing them when the tests
/// end lets the leak checker see only what the plot code itself leaves behind.
class FontCachesReleased : public testing::Environment {
public:
  void TearDown() override { plot::text::ReleaseFontCaches(); }
};

// The initialiser registers the environment before RUN_ALL_TESTS, and googletest then owns and
// deletes it.
[[maybe_unused]] testing::Environment* const kFontCaches = testing::AddGlobalTestEnvironment(new FontCachesReleased);

} // namespace
