/*
 * Compares the compiled dialog resources field by field with two tables, one per dialog. The
 * parameterised test pairs each table with each restest::Source, fetches the template bytes by
 * resource number, parses them and checks the controls position by position. Two further tests
 * cover what the tables leave out: which entries the compiled script holds, and whether a source
 * returns the same bytes as that script. A change to a dialog's layout therefore needs the same
 * change in its table.
 */
#include <gtest/gtest.h>
#include <strings.h>

#include <string>
#include <tuple>
#include <vector>

#include "host/win32/Windows.h"
#include "resources/resource.h"
#include "runtime/module/ResourceFile.h"
#include "runtime/module/Resources.h"
#include "runtime/ui/DialogTemplate.h"
#include "tests/resources/ResourceSource.h"

namespace {

/// One control as the dialog's table gives it; the class is "atom:<predefined class>" or
/// "name:<registered class>".
struct Item {
  // Not unique: the static texts and group boxes share -1.
  int id;
  const char* windowClass;
  std::uint32_t style;
  const char* text;
  std::int16_t x, y, cx, cy;
};

// The order of items is part of the expectation, since controls are compared by index. It is the
// template's order, not the order on screen: ImportName lists the text at y 34 before the one at y
// 24.
struct Dialog {
  std::uint16_t id;
  const char* caption;
  std::int16_t cx, cy;
  std::vector<Item> items;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would show the
// pointer's address.
void PrintTo(const Dialog* dialog, std::ostream* out) { *out << "dialog " << dialog->id; }

constexpr std::uint32_t Child = WS_CHILD | WS_VISIBLE;
// With the Win32 values this is 0x50000000 | 0x1 | 0x20000 = 0x50020001. The low bits depend on
// the class: SS_CENTER and BS_DEFPUSHBUTTON are both 1, so a style means something only together
// with its class.
constexpr std::uint32_t CentredText = Child | SS_CENTER | WS_GROUP;
constexpr std::uint32_t GroupBox = Child | BS_GROUPBOX;
constexpr std::uint32_t CheckBox = Child | BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr std::uint32_t DefaultButton = Child | BS_DEFPUSHBUTTON | WS_TABSTOP;
constexpr std::uint32_t Button = Child | BS_PUSHBUTTON | WS_TABSTOP;

const Dialog ImportName{104, "VistaPro Script Import", 120, 102, {
    {-1, "atom:Static", CentredText, "Import V3.0 Jul 11th, 1999", 6, 4, 108, 8},
    {-1, "atom:Static", CentredText, TOLVARIN_AUTHOR_CREDIT, 6, 14, 108, 8},
    {-1, "atom:Button", GroupBox, "Camera name", 2, 46, 116, 34},
    {1017, "atom:Edit", Child | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, "", 12, 58, 95, 14},
    {1, "atom:Button", DefaultButton, "OK", 2, 86, 50, 14},
    {2, "atom:Button", Button, "Cancel", 68, 86, 50, 14},
    {-1, "atom:Static", CentredText, TOLVARIN_WEB_PAGE, 6, 34, 108, 8},
    {-1, "atom:Static", CentredText, TOLVARIN_WEB_ADDRESS, 6, 24, 108, 8},
}};

// Each CustEdit is a tab stop and the spinner beside it is not.
const Dialog ExportOptions{105, "VistaPro Script Export", 116, 218, {
    {-1, "atom:Static", CentredText, "Export V3.0 Jul 11th, 1999", 7, 2, 100, 8},
    {-1, "atom:Static", CentredText, TOLVARIN_AUTHOR_CREDIT, 7, 12, 100, 8},
    {-1, "atom:Static", CentredText, TOLVARIN_WEB_ADDRESS, 7, 22, 100, 8},
    {-1, "atom:Static", CentredText, TOLVARIN_WEB_PAGE, 7, 32, 100, 8},
    {-1, "atom:Button", GroupBox, "Scene Cameras", 2, 46, 112, 64},
    {1015, "atom:ListBox", Child | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, "", 8, 56,
     98, 36},
    {1029, "atom:Button", CheckBox, "Include focal length", 8, 95, 78, 10},
    {-1, "atom:Button", GroupBox, "Animation", 2, 111, 112, 53},
    {1025, "atom:Button", CheckBox, "&Use camera keys", 20, 122, 71, 10},
    {-1, "atom:Static", Child | SS_RIGHT | WS_GROUP, "Start frame:", 11, 135, 46, 8},
    {1018, "name:CustEdit", Child | WS_TABSTOP, "", 60, 134, 35, 11},
    {1019, "name:SpinnerControl", Child, "", 97, 134, 7, 11},
    {-1, "atom:Static", Child | SS_RIGHT | WS_GROUP, "End frame:", 11, 148, 46, 8},
    {1020, "name:CustEdit", Child | WS_TABSTOP, "", 60, 147, 35, 11},
    {1021, "name:SpinnerControl", Child, "", 97, 147, 7, 11},
    {-1, "atom:Button", GroupBox, "Output format", 2, 166, 112, 30},
    {1030, "atom:Button", CheckBox, "Write VistaPro 4.0 file", 13, 178, 83, 10},
    {1, "atom:Button", DefaultButton, "OK", 2, 202, 50, 14},
    {2, "atom:Button", Button, "Cancel", 64, 202, 50, 14},
}};

std::string DescribeClass(const runtime::ui::NameOrId& windowClass) {
  // An atom without a known name falls back to its decimal number, so 200 would give "atom:200"
  // and the mismatch stays readable.
  if (windowClass.id) {
    const char* name = runtime::ui::PredefinedClassName(*windowClass.id);
    return std::string("atom:") + (name != nullptr ? name : std::to_string(*windowClass.id));
  }
  return "name:" + windowClass.name;
}

using Case = std::tuple<restest::Source, const Dialog*>;

class DialogTemplate : public ::testing::TestWithParam<Case> {};

TEST_P(DialogTemplate, MatchesItsTableInEveryField) {
  const auto& [source, expected] = GetParam();
  const auto bytes = source.find(runtime::RT_DIALOG_TYPE, expected->id);
  ASSERT_FALSE(bytes.empty()) << "no dialog " << expected->id;
  const auto parsed = runtime::ui::ParseDialogTemplate(bytes);
  ASSERT_TRUE(parsed) << parsed.error();
  const runtime::ui::DialogTemplate& dialog = parsed.value();

  EXPECT_FALSE(dialog.extended);
  // Style, origin and font are the same for both dialogs, so they are literals here and not fields
  // of Dialog.
  EXPECT_EQ(dialog.style, 0x80c800c0u);
  EXPECT_EQ(dialog.exStyle, 0u);
  EXPECT_EQ(std::make_tuple(dialog.x, dialog.y, dialog.cx, dialog.cy),
            std::make_tuple(std::int16_t{0}, std::int16_t{0}, expected->cx, expected->cy));
  EXPECT_TRUE(dialog.menu.empty());
  EXPECT_TRUE(dialog.windowClass.empty());
  EXPECT_EQ(dialog.caption, expected->caption);
  ASSERT_TRUE(dialog.font.has_value());
  EXPECT_EQ(dialog.font->pointSize, 8);
  EXPECT_EQ(dialog.font->face, "MS Sans Serif");

  // Must stop the test on a mismatch: the loop runs over the parsed items and uses the same index
  // in the table, so a surplus control would read past its end.
  ASSERT_EQ(dialog.items.size(), expected->items.size());
  for (std::size_t i = 0; i < dialog.items.size(); ++i) {
    const runtime::ui::DialogItem& item = dialog.items[i];
    const Item& want = expected->items[i];
    // The index and text identify the control in a failure, as the id often is -1.
    SCOPED_TRACE("control " + std::to_string(i) + " \"" + want.text + "\"");
    EXPECT_EQ(item.id, want.id);
    // Class names compare without case; windres writes them in upper case.
    EXPECT_EQ(strcasecmp(DescribeClass(item.windowClass).c_str(), want.windowClass), 0)
        << DescribeClass(item.windowClass);
    EXPECT_EQ(item.style, want.style) << std::hex << item.style;
    EXPECT_EQ(item.exStyle, 0u);
    // A control's text may be a resource number instead of a string. Here it must be a string,
    // which is empty for the edit fields.
    EXPECT_FALSE(item.text.id.has_value());
    EXPECT_EQ(item.text.name, want.text);
    EXPECT_EQ(std::make_tuple(item.x, item.y, item.cx, item.cy), std::make_tuple(want.x, want.y, want.cx, want.cy));
    EXPECT_TRUE(item.creationData.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Resources, DialogTemplate,
                         ::testing::Combine(::testing::ValuesIn(restest::Sources()),
                                            ::testing::Values(&ImportName, &ExportOptions)),
                         [](const auto& info) {
                           // Gives names such as CompiledScript_104, unique because label and
                           // dialog number together identify a case.
                           return std::get<0>(info.param).label + "_" + std::to_string(std::get<1>(info.param)->id);
                         });

TEST(ResourceScript, HoldsTheTwoDialogsAndTheVersionResourceOnly) {
  const auto entries = runtime::ParseResourceFile(restest::CompiledScript());
  ASSERT_TRUE(entries) << entries.error().message;
  std::vector<std::string> seen;
  for (const auto& entry : *entries) {
    // A 32-bit resource file begins with an empty marker entry, which is not a resource to count.
    if (!entry.data.empty()) {
      ASSERT_TRUE(entry.type.isNumber && entry.name.isNumber);
      seen.push_back(std::to_string(entry.type.number) + "/" + std::to_string(entry.name.number));
    }
  }
  // Type/name pairs in file order, so a reordered, repeated or additional resource fails too.
  EXPECT_EQ(seen, (std::vector<std::string>{"5/104", "5/105", "16/1"}));
}

// For the compiled script both sides come from the same bytes; for the loaded module this shows
// that linking kept the data unchanged.
class ResourceBytes : public ::testing::TestWithParam<restest::Source> {};

TEST_P(ResourceBytes, AreTheCompiledOnes) {
  for (const auto& [type, id] : {std::pair{runtime::RT_DIALOG_TYPE, 104}, std::pair{runtime::RT_DIALOG_TYPE, 105},
                                 std::pair{runtime::RT_VERSION_TYPE, 1}}) {
    const auto compiled = runtime::FindResourceData(restest::CompiledScript(), type, static_cast<std::uint16_t>(id));
    const auto found = GetParam().find(type, static_cast<std::uint16_t>(id));
    // Copied into vectors because std::span has no operator==.
    EXPECT_EQ(std::vector<std::uint8_t>(found.begin(), found.end()),
              std::vector<std::uint8_t>(compiled.begin(), compiled.end()))
        << type << "/" << id;
  }
}

INSTANTIATE_TEST_SUITE_P(Resources, ResourceBytes, ::testing::ValuesIn(restest::Sources()),
                         [](const auto& info) { return info.param.label; });

} // namespace
