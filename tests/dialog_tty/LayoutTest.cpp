// Dialog units to character cells, on the module's own templates, and the texts drawn in them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogFixture.h"
#include "resources/resource.h"
#include "runtime/ui/Dialog.h"
#include "runtime/ui/DialogTemplate.h"
#include "runtime/ui/TerminalLayout.h"
#include "runtime/ui/TerminalText.h"

namespace dialogtest {
namespace {

using runtime::ui::CellRect;
using runtime::ui::UnitRect;

// The operator sees pixels only; it must get back the template's units exactly, or a control
// could move a cell.
TEST(Layout, PixelsGiveBackTheTemplatesUnits) {
  // Negative values matter as well as positive ones: a conversion that rounds towards zero could
  // agree above zero and still slip by one below it.
  for (int units = -400; units <= 400; ++units) {
    // One value fills all four fields, so each pass checks the horizontal and the vertical
    // conversion, each in both of its positions.
    const runtime::ui::Rect pixels{runtime::ui::HorizontalPixels(units), runtime::ui::VerticalPixels(units),
                                   runtime::ui::HorizontalPixels(units), runtime::ui::VerticalPixels(units)};
    // A failed assertion ends the test here, so a broken conversion reports its first bad value
    // instead of hundreds.
    ASSERT_EQ(runtime::ui::UnitsOfPixels(pixels), (UnitRect{units, units, units, units})) << units;
  }
}

// Every control of both module dialogs in its cells, checked against the template by hand: each
// one inside its dialog, none on top of another but inside its group box, and the texts fitting.
TEST(Layout, TheModuleDialogsFitTheirCells) {
  const struct {
    std::uint16_t dialog;
    int id;
    // The template's raw text, with its & mark. It is part of the key, since several labels share
    // IDC_STATIC.
    const char* text;
    // Row, column, rows and columns, counted from the dialog's client area without its frame. The
    // "Scene Cameras" box {4, 0, 7, 38} covers rows 4 to 10, which hold the list in rows 5 to 8
    // and the check box in row 9.
    CellRect cells;
  } cases[] = {
      {IDD_EXPORT_OPTIONS, IDC_STATIC, "Export V3.0 Jul 11th, 1999", {0, 2, 1, 33}},
      {IDD_EXPORT_OPTIONS, IDC_STATIC, "Scene Cameras", {4, 0, 7, 38}},
      {IDD_EXPORT_OPTIONS, IDC_CAMERA_LIST, "", {5, 2, 4, 33}},
      {IDD_EXPORT_OPTIONS, IDC_FOCAL_LENGTH, "Include focal length", {9, 2, 1, 26}},
      {IDD_EXPORT_OPTIONS, IDC_STATIC, "Animation", {11, 0, 5, 38}},
      {IDD_EXPORT_OPTIONS, IDC_USE_CAMERA_KEYS, "&Use camera keys", {12, 6, 1, 24}},
      {IDD_EXPORT_OPTIONS, IDC_STATIC, "Start frame:", {13, 3, 1, 16}},
      {IDD_EXPORT_OPTIONS, IDC_START_EDIT, "", {13, 20, 1, 11}},
      {IDD_EXPORT_OPTIONS, IDC_START_SPIN, "", {13, 32, 1, 2}},
      {IDD_EXPORT_OPTIONS, IDC_END_EDIT, "", {14, 20, 1, 11}},
      {IDD_EXPORT_OPTIONS, IDC_END_SPIN, "", {14, 32, 1, 2}},
      {IDD_EXPORT_OPTIONS, IDC_STATIC, "Output format", {16, 0, 3, 38}},
      {IDD_EXPORT_OPTIONS, IDC_WRITE_VERSION4, "Write VistaPro 4.0 file", {17, 4, 1, 28}},
      {IDD_EXPORT_OPTIONS, IDOK, "OK", {20, 0, 1, 17}},
      {IDD_EXPORT_OPTIONS, IDCANCEL, "Cancel", {20, 21, 1, 17}},
      {IDD_IMPORT_NAME, IDC_STATIC, "Camera name", {4, 0, 4, 39}},
      {IDD_IMPORT_NAME, IDC_CAMERA_NAME, "", {5, 4, 2, 31}},
      {IDD_IMPORT_NAME, IDOK, "OK", {8, 0, 2, 17}},
      {IDD_IMPORT_NAME, IDCANCEL, "Cancel", {8, 22, 2, 17}},
  };
  for (const auto& c : cases) {
    const auto form = runtime::ui::ParseDialogTemplate(ModuleTemplate(c.dialog));
    ASSERT_TRUE(form) << form.error();
    // Points into form->items, so it is good only as long as this pass's form.
    const runtime::ui::DialogItem* item = nullptr;
    for (const auto& candidate : form->items)
      if (candidate.id == c.id && candidate.text.name == c.text) item = &candidate;
    ASSERT_NE(item, nullptr) << c.dialog << " " << c.id << " " << c.text;
    const CellRect cells = runtime::ui::ControlCells(UnitRect{item->x, item->y, item->cx, item->cy});
    EXPECT_EQ(cells, c.cells) << c.text << " (" << c.id << ")";
    // Labels fit: "[x] " before a check box's, the brackets around a button's.
    const int extra = c.id == IDC_FOCAL_LENGTH || c.id == IDC_USE_CAMERA_KEYS || c.id == IDC_WRITE_VERSION4 ? 4
                      : c.id == IDOK || c.id == IDCANCEL                                                    ? 2
                                                                                                            : 0;
    // The width is taken after ParseLabel has removed the mark: "&Use camera keys" needs 15 + 4 =
    // 19 of its 24 cells. The tightest is "Write VistaPro 4.0 file", with 23 + 4 = 27 of 28.
    const int needed = runtime::ui::CellWidth(runtime::ui::ParseLabel(runtime::ui::WideFromUtf8(c.text)).text) + extra;
    EXPECT_LE(needed, cells.cols) << c.text;
  }
}

// The export dialog is made to fill a classic terminal: 22 rows and its frame. One row or one
// column less and it no longer fits; more, and it is centred.
TEST(Layout, TheExportDialogFillsAClassicTerminal) {
  const auto form = runtime::ui::ParseDialogTemplate(ModuleTemplate(IDD_EXPORT_OPTIONS));
  ASSERT_TRUE(form);
  runtime::ui::DialogSnapshot shot;
  // The snapshot holds pixels, as the operator sees them, so the template's units are converted
  // first.
  shot.rect = {0, 0, runtime::ui::HorizontalPixels(form->cx), runtime::ui::VerticalPixels(form->cy)};
  EXPECT_EQ(runtime::ui::ClientCells(shot), (CellRect{0, 0, 22, 39}));
  const struct {
    int rows, cols;
    bool fits;
    // The frame adds a cell on each side of the 22 by 39 client area, giving 24 by 41. Centring
    // rounds down: 100 columns leave 59, so the frame starts at column 29. When the terminal is
    // too small the frame keeps its full size and starts at 0 in the short direction, never at a
    // negative cell.
    CellRect frame;
  } cases[] = {{24, 80, true, {0, 19, 24, 41}},
               {23, 80, false, {0, 19, 24, 41}},
               {24, 40, false, {0, 0, 24, 41}},
               {30, 100, true, {3, 29, 24, 41}}};
  for (const auto& c : cases) {
    const runtime::ui::DialogPlacement placed = runtime::ui::PlaceDialog(shot, c.rows, c.cols);
    EXPECT_EQ(placed.fits, c.fits) << c.rows << "x" << c.cols;
    EXPECT_EQ(placed.frame, c.frame) << c.rows << "x" << c.cols;
    // Holds for the cases that don't fit too: the client area starts one cell inside the frame.
    EXPECT_EQ(placed.client, (CellRect{c.frame.row + 1, c.frame.col + 1, 22, 39}));
  }
}

TEST(TerminalText, LabelsLoseTheirMarksAndKeepTheMnemonic) {
  const struct {
    const wchar_t* text;
    const wchar_t* shown;
    // An index into the shown text, not the source: in "Save && &quit" the q is at 9, but at 7
    // once both marks are gone. npos means no mnemonic, as for a lone & at the end, which stays as
    // text.
    std::size_t mnemonic;
  } cases[] = {{L"&Use camera keys", L"Use camera keys", 0},
               {L"Save && &quit", L"Save & quit", 7},
               {L"Plain", L"Plain", std::wstring::npos},
               {L"Trailing &", L"Trailing &", std::wstring::npos},
               {L"&&", L"&", std::wstring::npos}};
  for (const auto& c : cases) {
    const runtime::ui::Label label = runtime::ui::ParseLabel(c.text);
    EXPECT_EQ(label.text, c.shown);
    EXPECT_EQ(label.mnemonic, c.mnemonic) << label.text;
  }
}

TEST(TerminalText, WrappingBreaksAtSpacesAndNewlines) {
  const struct {
    const wchar_t* text;
    int cols;
    // At 12 columns "No cameras" takes 10 and " defined" would make 18, so the line breaks there
    // and the space is dropped. A word wider than the line is cut at the width, double spaces
    // inside a line are kept, and empty text still gives one empty line.
    std::vector<std::wstring> lines;
  } cases[] = {{L"No cameras defined in scene!", 60, {L"No cameras defined in scene!"}},
               {L"No cameras defined in scene!", 12, {L"No cameras", L"defined in", L"scene!"}},
               {L"abcdefgh", 3, {L"abc", L"def", L"gh"}},
               {L"one\ntwo  three", 20, {L"one", L"two  three"}},
               {L"", 5, {L""}}};
  for (const auto& c : cases) EXPECT_EQ(runtime::ui::WrapToCells(c.text, c.cols), c.lines) << c.cols;
}

TEST(TerminalText, UnprintableCharactersShowAsQuestionMarks) {
  // Control characters are replaced even when the flag is true, so a tab or an escape in a text
  // can't move the cursor or start a sequence. Each becomes one character, which keeps the length.
  EXPECT_EQ(runtime::ui::ShowableOnTerminal(L"a\tb\x1b", true), L"a?b?");
  EXPECT_EQ(runtime::ui::ShowableOnTerminal(L"Überflug", false), L"?berflug");
  // The byte 0xff never occurs in UTF-8. It comes back as U+FFFD, the bytes ef bf bd, while the
  // valid letters before it survive the round trip.
  EXPECT_EQ(runtime::ui::Utf8FromWide(runtime::ui::WideFromUtf8("Über\xff")), "Über\xef\xbf\xbd");
}

} // namespace
} // namespace dialogtest
