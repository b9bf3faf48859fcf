#pragma once
// The binary dialog template of the standard resource format, both the classic layout and the
// extended one (the "DIALOGEX" form), as resource compilers write it: little-endian, texts in
// UTF-16 (held here as UTF-8), every item starting on a 4-byte boundary counted from the start
// of the template.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/Result.h"

namespace runtime::ui {

/// The predefined control classes' atoms, as templates name them.
inline constexpr std::uint16_t ATOM_BUTTON = 0x0080;
inline constexpr std::uint16_t ATOM_EDIT = 0x0081;
inline constexpr std::uint16_t ATOM_STATIC = 0x0082;
inline constexpr std::uint16_t ATOM_LISTBOX = 0x0083;
inline constexpr std::uint16_t ATOM_SCROLLBAR = 0x0084;
inline constexpr std::uint16_t ATOM_COMBOBOX = 0x0085;

/// A field that templates store either as a number (an ordinal) or as a text.
struct NameOrId {
  std::optional<std::uint16_t> id;
  std::string name;

  bool empty() const { return !id && name.empty(); }
  bool operator==(const NameOrId&) const = default;
};

/// The font of a dialog; weight, italic and charset exist only in the extended layout.
struct DialogFont {
  std::uint16_t pointSize = 8;
  std::uint16_t weight = 0;
  bool italic = false;
  std::uint8_t charset = 0;
  std::string face;

  bool operator==(const DialogFont&) const = default;
};

/// One control of a dialog template. Positions and sizes are in dialog units.
struct DialogItem {
  std::uint32_t helpId = 0; // extended layout only
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  std::int16_t x = 0, y = 0, cx = 0, cy = 0;
  /// The classic layout stores a 16-bit id: 0xFFFF reads as -1.
  std::int32_t id = 0;
  /// An atom (ATOM_BUTTON, ...) or a registered class name.
  NameOrId windowClass;
  /// Usually a text; an ordinal names a resource (an icon of a static control).
  NameOrId text;
  std::vector<std::uint8_t> creationData;

  bool operator==(const DialogItem&) const = default;
};

/// A whole dialog template.
struct DialogTemplate {
  bool extended = false;
  std::uint32_t helpId = 0; // extended layout only
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  std::int16_t x = 0, y = 0, cx = 0, cy = 0;
  NameOrId menu;
  NameOrId windowClass;
  std::string caption;
  /// Present exactly when the style has DS_SETFONT.
  std::optional<DialogFont> font;
  std::vector<DialogItem> items;

  bool operator==(const DialogTemplate&) const = default;
};

/// Reads a template; every read is bounds-checked and an error names the offset and the field.
base::Result<DialogTemplate> ParseDialogTemplate(std::span<const std::uint8_t> bytes);

/// Writes a template in its layout, the inverse of ParseDialogTemplate. DS_SETFONT in the written
/// style follows whether a font is present, so that the result always reads back.
std::vector<std::uint8_t> WriteDialogTemplate(const DialogTemplate& dialog);

/// The class name of a predefined atom ("Button", "Edit", ...), or null for an unknown atom.
const char* PredefinedClassName(std::uint16_t atom);

} // namespace runtime::ui
