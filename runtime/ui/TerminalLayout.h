#pragma once
// Where a dialog stands on a character terminal. Templates measure in dialog units; a terminal
// in character cells of one fixed size, so the mapping is a choice:
//
// - A column is 3 horizontal dialog units. The template's font averages 4 units a character, but
//   a proportional font fits more of its texts into a width than fixed cells do; at 3 units every
//   text of the module's dialogs fits the control that holds it.
// - A row is 10 vertical dialog units (the font's line is 8): the export dialog, 218 units high,
//   then takes 22 rows and, with its frame, the 24 rows of a classic terminal.
//
// A control covers the cells from its left/top edge, rounded down, to its right/bottom edge,
// rounded down, and at least one cell each way. The dialog's client area is its size rounded up;
// the frame (caption row and borders) adds one cell on every side, and the whole is centred.
#include <vector>

#include "runtime/ui/OpenDialog.h"

namespace runtime::ui {

inline constexpr int kUnitsPerColumn = 3;
inline constexpr int kUnitsPerRow = 10;

/// A rectangle of character cells; row and col are its top-left cell.
struct CellRect {
  int row = 0, col = 0, rows = 0, cols = 0;

  bool Contains(int r, int c) const { return r >= row && r < row + rows && c >= col && c < col + cols; }
  bool operator==(const CellRect&) const = default;
};

/// A rectangle in dialog units, as the template gives it.
struct UnitRect {
  int x = 0, y = 0, cx = 0, cy = 0;
  bool operator==(const UnitRect&) const = default;
};

/// The dialog units behind a rectangle the runtime has turned into pixels (HorizontalPixels,
/// VerticalPixels): their exact inverse for every whole number of units.
UnitRect UnitsOfPixels(const Rect& pixels);

/// The cells of a control, relative to the dialog's client area.
CellRect ControlCells(const UnitRect& units);
CellRect ControlCells(const ControlSnapshot& control);

/// The dialog's client area in cells, at row 0, column 0.
CellRect ClientCells(const DialogSnapshot& dialog);
/// The close box, relative to the client area: the last three cells of the caption row (-1).
CellRect CloseBoxCells(const CellRect& client);

/// A dialog placed on a terminal: the frame with its caption row and borders, the client area
/// inside it, and whether the terminal is large enough to show it whole.
struct DialogPlacement {
  CellRect frame;
  CellRect client;
  bool fits = true;
};

/// Centres the dialog on a terminal of rows by cols; a dialog larger than the terminal is placed at
/// the top-left corner and does not fit.
DialogPlacement PlaceDialog(const DialogSnapshot& dialog, int rows, int cols);
/// The frame alone, centred in an area of rows by cols.
DialogPlacement PlaceFrame(int clientRows, int clientCols, int rows, int cols);

} // namespace runtime::ui
