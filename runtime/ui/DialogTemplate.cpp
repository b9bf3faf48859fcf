/*
 * Converts dialog templates between their binary form and a DialogTemplate, in the classic and the
 * extended layout. ParseDialogTemplate tells the layouts apart by the first four bytes, then
 * drives a Reader through the header and each item; WriteDialogTemplate sends the same fields in
 * the same order through a Writer. Both must change together, since the format has no field tags
 * and one field read or written out of place shifts what follows. Errors stay in the Reader until
 * the parser asks for them, and the first one becomes the failed result.
 */
#include "runtime/ui/DialogTemplate.h"

#include <algorithm>
#include <cstdio>

#include "base/Utf16.h"
#include "host/win32/Windows.h"

namespace runtime::ui {
namespace {

constexpr std::uint16_t ordinalMarker = 0xFFFF;
// The same value as ordinalMarker but in another place: the second word of an extended template,
// right after the version word 1.
constexpr std::uint16_t extendedSignature = 0xFFFF;

std::string Hex(std::size_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%zx", value);
  return text;
}

// A bounds-checked little-endian cursor. The first failed read records what was being read and
// where; every later read fails too, so a parse can check once per record.
class Reader {
public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  std::size_t offset() const { return offset_; }

  void Fail(const std::string& what, std::size_t at) {
    if (error_.empty())
      error_ = "dialog template (" + std::to_string(bytes_.size()) + " bytes): " + what + " at offset " + Hex(at);
  }

  std::uint16_t Word(const char* what) {
    if (!Need(2, what)) return 0;
    const auto value = static_cast<std::uint16_t>(bytes_[offset_] | (bytes_[offset_ + 1] << 8));
    offset_ += 2;
    return value;
  }
  // Two statements fix the order of the reads; within one expression the compiler could call Word
  // for the high half first. Bytes 01 00 02 00 give 0x00020001.
  std::uint32_t Dword(const char* what) {
    const std::uint32_t low = Word(what);
    const std::uint32_t high = Word(what);
    return low | (high << 16);
  }
  std::int16_t Short(const char* what) { return static_cast<std::int16_t>(Word(what)); }
  std::uint8_t Byte(const char* what) {
    if (!Need(1, what)) return 0;
    return bytes_[offset_++];
  }

  // A zero-terminated UTF-16 text.
  std::string Text(const std::string& what) {
    const std::size_t start = offset_;
    for (;; offset_ += 2) {
      if (offset_ + 2 > bytes_.size()) {
        Fail(what + " has no terminating zero", start);
        return {};
      }
      if (bytes_[offset_] == 0 && bytes_[offset_ + 1] == 0) break;
    }
    // The length leaves out the terminator: for "OK" starting at offset 10, the loop stops at 14,
    // the offset moves to 16 and the text is 16 - 2 - 10 = 4 bytes.
    offset_ += 2;
    return base::Utf8FromUtf16(bytes_.subspan(start, offset_ - 2 - start));
  }

  // 0x0000: none; 0xFFFF and a word: an ordinal; otherwise a text.
  NameOrId NameOrOrdinal(const std::string& what) {
    NameOrId field;
    if (!Need(2, what.c_str())) return field;
    // Looks at the first word without consuming it, because when it is not the marker it is
    // already the first unit, or the terminator, of the text that Text reads.
    const std::uint16_t first = static_cast<std::uint16_t>(bytes_[offset_] | (bytes_[offset_ + 1] << 8));
    if (first == ordinalMarker) {
      offset_ += 2;
      field.id = Word((what + " ordinal").c_str());
    } else {
      field.name = Text(what);
    }
    return field;
  }

  std::vector<std::uint8_t> Bytes(std::size_t count, const char* what) {
    if (!Need(count, what)) return {};
    std::vector<std::uint8_t> data(bytes_.begin() + static_cast<std::ptrdiff_t>(offset_),
                                   bytes_.begin() + static_cast<std::ptrdiff_t>(offset_ + count));
    offset_ += count;
    return data;
  }

  // Rounds up to a multiple of four counted from the template's start: 45 becomes 48, and 48
  // stays. The result may lie past the end; the next read then reports it.
  void AlignDword() { offset_ = (offset_ + 3) & ~std::size_t{3}; }

private:
  bool Need(std::size_t count, const char* what) {
    if (failed()) return false;
    if (offset_ + count > bytes_.size()) {
      Fail(std::string(what) + " runs past the end", offset_);
      return false;
    }
    return true;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t offset_ = 0;
  std::string error_;
};

void ReadHeader(Reader& in, DialogTemplate& dialog, std::uint16_t& count) {
  if (dialog.extended) {
    in.Word("version");
    in.Word("signature");
    dialog.helpId = in.Dword("help id");
    dialog.exStyle = in.Dword("extended style");
    dialog.style = in.Dword("style");
  } else {
    dialog.style = in.Dword("style");
    dialog.exStyle = in.Dword("extended style");
  }
  count = in.Word("item count");
  dialog.x = in.Short("x");
  dialog.y = in.Short("y");
  dialog.cx = in.Short("width");
  dialog.cy = in.Short("height");
  dialog.menu = in.NameOrOrdinal("menu");
  dialog.windowClass = in.NameOrOrdinal("class");
  dialog.caption = in.Text("caption");
  // Without this style bit the template holds no font fields at all, so reading them would consume
  // the first item's bytes.
  if (dialog.style & DS_SETFONT) {
    DialogFont font;
    font.pointSize = in.Word("font size");
    if (dialog.extended) {
      font.weight = in.Word("font weight");
      font.italic = in.Byte("font italic flag") != 0;
      font.charset = in.Byte("font charset");
    }
    font.face = in.Text("font face");
    dialog.font = font;
  }
}

DialogItem ReadItem(Reader& in, bool extended, const std::string& label) {
  DialogItem item;
  if (extended) {
    item.helpId = in.Dword((label + " help id").c_str());
    item.exStyle = in.Dword((label + " extended style").c_str());
    item.style = in.Dword((label + " style").c_str());
  } else {
    item.style = in.Dword((label + " style").c_str());
    item.exStyle = in.Dword((label + " extended style").c_str());
  }
  item.x = in.Short((label + " x").c_str());
  item.y = in.Short((label + " y").c_str());
  item.cx = in.Short((label + " width").c_str());
  item.cy = in.Short((label + " height").c_str());
  // Classic ids are 16 bits and sign-extended, so 0xFFFF there and 0xFFFFFFFF in an extended item
  // both become -1.
  item.id = extended ? static_cast<std::int32_t>(in.Dword((label + " id").c_str()))
                     : in.Short((label + " id").c_str());
  item.windowClass = in.NameOrOrdinal(label + " class");
  item.text = in.NameOrOrdinal(label + " text");
  // The classic layout counts its own size word in the creation data; the extended does not.
  const std::size_t start = in.offset();
  std::size_t size = in.Word((label + " creation data size").c_str());
  // A classic size word of 6 therefore announces 4 bytes, 0 announces none, and 1 cannot be valid.
  if (!extended && size > 0) {
    if (size < 2) {
      in.Fail(label + " creation data size " + std::to_string(size) + " is smaller than its own word", start);
      return item;
    }
    size -= 2;
  }
  item.creationData = in.Bytes(size, (label + " creation data").c_str());
  return item;
}

// The writer mirrors the reader field by field.
class Writer {
public:
  void Word(std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
  }
  void Dword(std::uint32_t value) {
    Word(static_cast<std::uint16_t>(value & 0xFFFF));
    Word(static_cast<std::uint16_t>(value >> 16));
  }
  void Short(std::int16_t value) { Word(static_cast<std::uint16_t>(value)); }
  void Byte(std::uint8_t value) { bytes.push_back(value); }
  void Text(const std::string& text) {
    for (char16_t unit : base::Utf16FromUtf8(text)) Word(unit);
    Word(0);
  }
  // An id takes precedence over a name. With neither, the empty text comes out as a single zero
  // word, which the reader takes as none.
  void NameOrOrdinal(const NameOrId& field) {
    if (field.id) {
      Word(ordinalMarker);
      Word(*field.id);
    } else {
      Text(field.name);
    }
  }
  void AlignDword() {
    while (bytes.size() % 4 != 0) bytes.push_back(0);
  }

  std::vector<std::uint8_t> bytes;
};

} // namespace

base::Result<DialogTemplate> ParseDialogTemplate(std::span<const std::uint8_t> bytes) {
  Reader in(bytes);
  DialogTemplate dialog;
  // The size test guards the four byte reads. Templates shorter than that go down the classic
  // path, where the style read fails with a message.
  dialog.extended = bytes.size() >= 4 && bytes[0] == 1 && bytes[1] == 0 && bytes[2] == 0xFF && bytes[3] == 0xFF;
  std::uint16_t count = 0;
  ReadHeader(in, dialog, count);
  if (in.failed()) return base::Result<DialogTemplate>::Fail(base::Error{in.error()});
  // A count larger than the bytes could hold fails below; reserve only what they can.
  dialog.items.reserve(std::min<std::size_t>(count, bytes.size() / 20));
  for (std::uint16_t index = 0; index < count; ++index) {
    // Padding comes before each item, not after, so the last item may end at an unaligned offset
    // and a template without items needs none.
    in.AlignDword();
    dialog.items.push_back(ReadItem(in, dialog.extended, "item " + std::to_string(index)));
    if (in.failed()) return base::Result<DialogTemplate>::Fail(base::Error{in.error()});
  }
  return dialog;
}

std::vector<std::uint8_t> WriteDialogTemplate(const DialogTemplate& dialog) {
  Writer out;
  // The style bit follows the presence of a font, whatever the caller left in style, because the
  // reader relies on that bit to know whether font fields come next.
  const std::uint32_t style = dialog.font ? (dialog.style | DS_SETFONT) : (dialog.style & ~DS_SETFONT);
  if (dialog.extended) {
    out.Word(1);
    out.Word(extendedSignature);
    out.Dword(dialog.helpId);
    out.Dword(dialog.exStyle);
    out.Dword(style);
  } else {
    out.Dword(style);
    out.Dword(dialog.exStyle);
  }
  out.Word(static_cast<std::uint16_t>(dialog.items.size()));
  out.Short(dialog.x);
  out.Short(dialog.y);
  out.Short(dialog.cx);
  out.Short(dialog.cy);
  out.NameOrOrdinal(dialog.menu);
  out.NameOrOrdinal(dialog.windowClass);
  out.Text(dialog.caption);
  if (dialog.font) {
    out.Word(dialog.font->pointSize);
    if (dialog.extended) {
      out.Word(dialog.font->weight);
      out.Byte(dialog.font->italic ? 1 : 0);
      out.Byte(dialog.font->charset);
    }
    out.Text(dialog.font->face);
  }
  for (const DialogItem& item : dialog.items) {
    out.AlignDword();
    if (dialog.extended) {
      out.Dword(item.helpId);
      out.Dword(item.exStyle);
      out.Dword(item.style);
    } else {
      out.Dword(item.style);
      out.Dword(item.exStyle);
    }
    out.Short(item.x);
    out.Short(item.y);
    out.Short(item.cx);
    out.Short(item.cy);
    if (dialog.extended)
      out.Dword(static_cast<std::uint32_t>(item.id));
    else
      out.Short(static_cast<std::int16_t>(item.id));
    out.NameOrOrdinal(item.windowClass);
    out.NameOrOrdinal(item.text);
    const std::size_t size = item.creationData.size();
    // The inverse of ReadItem's adjustment: 4 bytes of classic data are written as 6, while empty
    // data stays 0 in both layouts.
    out.Word(static_cast<std::uint16_t>(size == 0 || dialog.extended ? size : size + 2));
    out.bytes.insert(out.bytes.end(), item.creationData.begin(), item.creationData.end());
  }
  // The vector is a member of out, so a plain return would copy it.
  return std::move(out.bytes);
}

// Gives null for an unknown atom, which CreateControl turns into an error. ScrollBar and ComboBox
// get names here although MakeForClass makes neither, so the error for them can name the class.
const char* PredefinedClassName(std::uint16_t atom) {
  switch (atom) {
  case ATOM_BUTTON: return "Button";
  case ATOM_EDIT: return "Edit";
  case ATOM_STATIC: return "Static";
  case ATOM_LISTBOX: return "ListBox";
  case ATOM_SCROLLBAR: return "ScrollBar";
  case ATOM_COMBOBOX: return "ComboBox";
  default: return nullptr;
  }
}

} // namespace runtime::ui
