#pragma once
// Small flights and terrains the plot tests share, and a scratch folder per test.
#include <string>
#include <vector>

#include "tests/support/TestFiles.h"
#include "base/Result.h"
#include "plot/PlotInput.h"
#include "plot/SheetTransform.h"

namespace plottest {

/// A flat square from -half to half in X and Y at height z, two triangles.
plot::Terrain Plane(double half, double z);
/// A square pyramid: base corners (+-half, +-half, 0), apex (0, 0, height); four triangles.
plot::Terrain Pyramid(double half, double height);
/// One frame per position, numbered from first, looking north and level, 1 radian wide.
plot::Flight FlightThrough(const std::vector<Point3>& positions, int first = 0);

/// "" for a success, else the error's text: EXPECT_EQ(Why(call), "") shows the error on failure.
std::string Why(const base::Status& status);

/// The bytes of a file; empty when it cannot be read.
std::string ReadAll(const std::string& path);

/// The points of every SVG path element whose style carries the given miter limit (the marks of
/// Sheet::kPlanPathMark and kProfilePathMark), in document order, a point repeated at the joint
/// of two elements (or of a dot) counted once.
std::vector<plot::PagePoint> MarkedPathPoints(const std::string& svg, double mark);

/// How far p lies from the nearest of the segments between consecutive points of line.
double DistanceToPolyline(const plot::PagePoint& p, const std::vector<plot::PagePoint>& line);

} // namespace plottest
