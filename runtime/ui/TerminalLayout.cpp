#include "runtime/ui/TerminalLayout.h"

#include <algorithm>

namespace runtime::ui {
namespace {

// Both pixel functions truncate toward zero and grow by more than one pixel a unit, so each
// pixel count has exactly one unit count: the smallest whose pixels reach it.
int InverseOf(int pixels, int pixelsPerUnitNumerator, int pixelsPerUnitDenominator) {
  const int magnitude = pixels < 0 ? -pixels : pixels;
  const int units = (magnitude * pixelsPerUnitDenominator + pixelsPerUnitNumerator - 1) / pixelsPerUnitNumerator;
  return pixels < 0 ? -units : units;
}

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int CeilDiv(int a, int b) { return -FloorDiv(-a, b); }

} // namespace

UnitRect UnitsOfPixels(const Rect& pixels) {
  // The runtime's dialog font: 6 pixels for 4 horizontal units, 13 pixels for 8 vertical units.
  return {InverseOf(pixels.x, 6, 4), InverseOf(pixels.y, 13, 8), InverseOf(pixels.width, 6, 4),
          InverseOf(pixels.height, 13, 8)};
}

CellRect ControlCells(const UnitRect& units) {
  CellRect cells;
  cells.col = FloorDiv(units.x, kUnitsPerColumn);
  cells.row = FloorDiv(units.y, kUnitsPerRow);
  cells.cols = std::max(1, FloorDiv(units.x + units.cx, kUnitsPerColumn) - cells.col);
  cells.rows = std::max(1, FloorDiv(units.y + units.cy, kUnitsPerRow) - cells.row);
  return cells;
}

CellRect ControlCells(const ControlSnapshot& control) { return ControlCells(UnitsOfPixels(control.rect)); }

DialogPlacement PlaceFrame(int clientRows, int clientCols, int rows, int cols) {
  DialogPlacement placed;
  placed.frame.rows = clientRows + 2;
  placed.frame.cols = clientCols + 2;
  placed.fits = placed.frame.rows <= rows && placed.frame.cols <= cols;
  placed.frame.row = std::max(0, (rows - placed.frame.rows) / 2);
  placed.frame.col = std::max(0, (cols - placed.frame.cols) / 2);
  placed.client = {placed.frame.row + 1, placed.frame.col + 1, clientRows, clientCols};
  return placed;
}

CellRect ClientCells(const DialogSnapshot& dialog) {
  const UnitRect size = UnitsOfPixels(dialog.rect);
  return {0, 0, std::max(1, CeilDiv(size.cy, kUnitsPerRow)), std::max(1, CeilDiv(size.cx, kUnitsPerColumn))};
}

CellRect CloseBoxCells(const CellRect& client) { return {-1, client.cols - 3, 1, 3}; }

DialogPlacement PlaceDialog(const DialogSnapshot& dialog, int rows, int cols) {
  const CellRect client = ClientCells(dialog);
  return PlaceFrame(client.rows, client.cols, rows, cols);
}

} // namespace runtime::ui
