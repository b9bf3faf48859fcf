// Dialog templates as windres writes them, read back and written again byte for byte, and
// damaged templates refused with a message instead of a read past the end.
#include <gtest/gtest.h>

#include <vector>

#include "UiTestSupport.h"
#include "runtime/ui/DialogTemplate.h"

namespace {

using runtime::ui::DialogTemplate;
using runtime::ui::NameOrId;
using runtime::ui::ParseDialogTemplate;
using runtime::ui::WriteDialogTemplate;

// Holds the template reader and writer to fixed expectations in both layouts, classic (template
// 200) and extended (template 201). Compiled bytes are parsed and compared field by field, then
// written again and compared as bytes, so that an error shared by reader and writer cannot hide in
// a round trip. Dialogs built in code add further texts and data, and the last tests cut or patch
// good bytes and look for a fragment of the error message. Bytes makes an owned copy of a span for
// these comparisons and cuts.
std::vector<std::uint8_t> Bytes(std::span<const std::uint8_t> span) { return {span.begin(), span.end()}; }

TEST(DialogTemplate, ClassicTemplateFromWindres) {
  const auto parsed = ParseDialogTemplate(uitest::CompiledTemplate(200));
  ASSERT_TRUE(parsed) << parsed.error().message;
  const DialogTemplate& dialog = parsed.value();
  EXPECT_FALSE(dialog.extended);
  EXPECT_EQ(dialog.style, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
  EXPECT_EQ(dialog.x, 10);
  EXPECT_EQ(dialog.y, 20);
  EXPECT_EQ(dialog.cx, 150);
  EXPECT_EQ(dialog.cy, 160);
  EXPECT_TRUE(dialog.menu.empty());
  EXPECT_TRUE(dialog.windowClass.empty());
  EXPECT_EQ(dialog.caption, "Test Options");
  ASSERT_TRUE(dialog.font);
  EXPECT_EQ(dialog.font->pointSize, 8);
  EXPECT_EQ(dialog.font->face, "MS Sans Serif");

  struct Expected {
    int id;
    NameOrId windowClass;
    const char* text;
    DWORD style;
    int x, y, cx, cy;
  };
  const DWORD child = WS_CHILD | WS_VISIBLE;
  const NameOrId button{runtime::ui::ATOM_BUTTON, ""}, edit{runtime::ui::ATOM_EDIT, ""};
  const NameOrId text{runtime::ui::ATOM_STATIC, ""}, list{runtime::ui::ATOM_LISTBOX, ""};
  // The rows stand in the template's order, since items are matched by index. A class is given by
  // atom with an empty name or, for the two custom controls, by name without an atom.
  const Expected items[] = {
      {-1, text, "Options for a test", child | SS_CENTER | WS_GROUP, 5, 2, 140, 8},
      {-1, button, "Cameras", child | BS_GROUPBOX, 2, 12, 146, 50},
      {10, list, "", child | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 8, 22, 98, 36},
      {11, button, "Keys", child | BS_AUTOCHECKBOX | WS_TABSTOP, 8, 64, 60, 10},
      {12, button, "Locked", child | BS_AUTOCHECKBOX | WS_TABSTOP | WS_DISABLED, 70, 64, 60, 10},
      {13, {std::nullopt, "CUSTEDIT"}, "", child | WS_TABSTOP, 60, 80, 35, 11},
      {14, {std::nullopt, "SPINNERCONTROL"}, "", child, 97, 80, 7, 11},
      {15, edit, "", child | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 8, 96, 95, 14},
      {16, list, "", child | WS_BORDER | LBS_NOTIFY | LBS_SORT, 8, 112, 60, 20},
      {17, button, "Apply", child | BS_PUSHBUTTON | WS_TABSTOP, 80, 112, 50, 14},
      {1, button, "OK", child | BS_DEFPUSHBUTTON | WS_TABSTOP, 2, 140, 50, 14},
      {2, button, "Cancel", child | BS_PUSHBUTTON | WS_TABSTOP, 64, 140, 50, 14},
  };
  // The loop indexes both lists by the table's length, so a different count has to stop the test
  // here.
  ASSERT_EQ(dialog.items.size(), std::size(items));
  for (std::size_t i = 0; i < std::size(items); ++i) {
    SCOPED_TRACE("item " + std::to_string(i));
    const auto& item = dialog.items[i];
    // The classic layout has 16 bits for an id, yet -1 has to come back as -1 and not as 65535.
    EXPECT_EQ(item.id, items[i].id);
    EXPECT_EQ(item.windowClass, items[i].windowClass);
    EXPECT_EQ(item.text, (NameOrId{std::nullopt, items[i].text}));
    EXPECT_EQ(item.style, items[i].style);
    EXPECT_EQ(item.exStyle, 0u);
    EXPECT_EQ((std::vector<int>{item.x, item.y, item.cx, item.cy}),
              (std::vector<int>{items[i].x, items[i].y, items[i].cx, items[i].cy}));
    EXPECT_TRUE(item.creationData.empty());
  }
}

TEST(DialogTemplate, ExtendedTemplateFromWindres) {
  const auto parsed = ParseDialogTemplate(uitest::CompiledTemplate(201));
  ASSERT_TRUE(parsed) << parsed.error().message;
  const DialogTemplate& dialog = parsed.value();
  EXPECT_TRUE(dialog.extended);
  EXPECT_EQ(dialog.helpId, 77u);
  EXPECT_EQ(dialog.exStyle, 0x8u);
  EXPECT_EQ(dialog.caption, "Extended");
  ASSERT_TRUE(dialog.font);
  // The extended layout carries weight, italic and character set beside size and face, so the
  // whole font is compared.
  EXPECT_EQ(*dialog.font, (runtime::ui::DialogFont{9, 700, true, 2, "Segoe UI"}));
  ASSERT_EQ(dialog.items.size(), 2u);
  const auto& data = dialog.items[0];
  // Cut to 16 bits, 70000 would read as 4464.
  EXPECT_EQ(data.id, 70000); // 32 bits in this layout
  EXPECT_EQ(data.exStyle, 0x4u);
  EXPECT_EQ(data.helpId, 99u);
  // This item names its class by string and the next one by atom, so both forms are read.
  EXPECT_EQ(data.windowClass.name, "STATIC");
  EXPECT_EQ(data.creationData, (std::vector<std::uint8_t>{0x01, 0x02, 0x03, 0x04}));
  EXPECT_EQ(dialog.items[1].id, 7);
  EXPECT_EQ(dialog.items[1].windowClass.id, runtime::ui::ATOM_EDIT);
}

TEST(DialogTemplate, WriterReproducesWindresBytes) {
  for (std::uint16_t id : {200, 201}) {
    SCOPED_TRACE(id);
    const auto original = Bytes(uitest::CompiledTemplate(id));
    ASSERT_FALSE(original.empty());
    const auto parsed = ParseDialogTemplate(original);
    ASSERT_TRUE(parsed) << parsed.error().message;
    // Comparing bytes is stricter than comparing fields: the alignment gaps before items have to
    // come out the same too.
    EXPECT_EQ(WriteDialogTemplate(parsed.value()), original);
  }
}

TEST(DialogTemplate, CodeBuiltTemplateRoundTripsWithTextsOrdinalsAndData) {
  // The caption holds UTF-8 sequences of two, three and four bytes. Templates store UTF-16, where
  // the four-byte one takes two units.
  DialogTemplate dialog = uitest::MakeDialog("Kamera \xC3\xBC \xE2\x82\xAC \xF0\x9D\x84\x9E", {});
  dialog.menu.id = 300;
  dialog.items.push_back(uitest::MakeItem(runtime::ui::ATOM_STATIC, -1, "", SS_CENTER));
  dialog.items.back().text = {7, ""}; // an icon by ordinal
  dialog.items.push_back(uitest::MakeItem("SpinnerControl", 1019, "odd", 0));
  dialog.items.back().creationData = {1, 2, 3};
  for (bool extended : {false, true}) {
    dialog.extended = extended;
    const auto parsed = ParseDialogTemplate(WriteDialogTemplate(dialog));
    ASSERT_TRUE(parsed) << parsed.error().message;
    EXPECT_EQ(parsed.value(), dialog);
  }
}

TEST(DialogTemplate, FontFollowsTheSetFontStyle) {
  DialogTemplate dialog = uitest::MakeDialog("No font", {});
  dialog.font.reset();
  const auto parsed = ParseDialogTemplate(WriteDialogTemplate(dialog));
  ASSERT_TRUE(parsed) << parsed.error().message;
  EXPECT_FALSE(parsed->font);
  // The style bit tells a reader whether font fields follow the caption, so font and bit have to
  // vanish together.
  EXPECT_EQ(parsed->style & DS_SETFONT, 0u);
}

// Every cut of a valid template is refused, wherever it falls, and the message says where.
TEST(DialogTemplate, EveryTruncationIsRefused) {
  for (std::uint16_t id : {200, 201}) {
    const auto bytes = Bytes(uitest::CompiledTemplate(id));
    for (std::size_t size = 0; size < bytes.size(); ++size) {
      // A copy of its own ends where the cut does; a view into the whole template would have the
      // missing bytes right behind it.
      const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
      const auto parsed = ParseDialogTemplate(cut);
      ASSERT_FALSE(parsed) << "template " << id << " cut to " << size << " bytes";
      EXPECT_NE(parsed.error().message.find("offset 0x"), std::string::npos) << parsed.error().message;
    }
  }
}

TEST(DialogTemplate, DamagedFieldsAreNamed) {
  DialogTemplate dialog = uitest::MakeDialog("Caption", {uitest::MakeItem(runtime::ui::ATOM_BUTTON, 1, "OK", 0)});
  const auto good = WriteDialogTemplate(dialog);

  // Count claims more items than there are.
  auto moreItems = good;
  // Two 32-bit style fields take bytes 0 to 7, so byte 8 is the low byte of the item count. It
  // goes from 1 to 2, and the reader fails at the style of item 1, the second item.
  moreItems[8] = 2;
  // The caption's terminator is overwritten, and so is everything after it.
  auto openCaption = good;
  // The caption starts at byte 22: 18 bytes of fixed header, then one zero word each for no menu
  // and no class. Two 'x' bytes make a unit that is not zero, so the search for the end runs out
  // of data.
  for (std::size_t i = 22; i < openCaption.size(); ++i) openCaption[i] = 'x';
  // A classic creation-data size of 1 cannot even hold its own word.
  auto tinyData = good;
  // The last two bytes are the size word of the only item, low byte first.
  tinyData[tinyData.size() - 2] = 1;

  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* says;
  } cases[] = {
      {"item count", moreItems, "item 1 style runs past the end"},
      {"caption", openCaption, "caption has no terminating zero"},
      {"creation data", tinyData, "item 0 creation data size 1 is smaller than its own word"},
  };
  for (const auto& c : cases) {
    const auto parsed = ParseDialogTemplate(c.bytes);
    ASSERT_FALSE(parsed) << c.name;
    EXPECT_NE(parsed.error().message.find(c.says), std::string::npos) << c.name << ": " << parsed.error().message;
  }
}

} // namespace
