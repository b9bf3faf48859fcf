#pragma once
// A scene's JSON text, parsed once, and written back. The JSON library copies a string a byte at a
// time (about 50 MB/s), which a data URI of tens of megabytes would spend seconds on both ways, so
// long data URIs (plain ASCII, no escapes) go around it: the parse lifts them out of the text and
// puts them into the parsed JSON with one copy each; the writer swaps them out of the JSON while
// it serializes the rest and writes them from their strings.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/Result.h"

namespace gltf {

using base::Error;
using base::Result;
using base::Status;

/// Arrays and objects nest at most this deep in a scene file (glTF itself needs 6), so that
/// nothing that walks the JSON recurses without a bound.
inline constexpr std::size_t kMaxJsonDepth = 128;

/// Strings taken out of a JSON text or document, and the placeholder strings that stand for them
/// meanwhile. A placeholder starts with a NUL character and a marker drawn at random for each
/// set, so no string of a file can pass for one.
class LiftedStrings {
public:
  LiftedStrings();

  /// A placeholder for text, which must hold no character that JSON escapes (IsPlain); the
  /// view must outlive the set.
  std::string Add(std::string_view text);
  /// The lifted string a placeholder stands for; nullopt for any other value.
  std::optional<std::string_view> Find(std::string_view value) const;
  std::size_t Size() const { return strings.size(); }
  /// How a serializer writes the first characters of every placeholder of the set.
  const std::string& EscapedMarker() const { return escapedMarker; }

  /// A serialized JSON text as pieces of a file: the text between placeholders, and each
  /// placeholder's string in its place. The pieces view text and the strings.
  std::vector<std::span<const std::uint8_t>> Splice(std::string_view text) const;

  /// True when every byte of text is printable ASCII other than '"' and '\\'.
  static bool IsPlain(std::string_view text);

private:
  std::string marker;        // as parsed: "\0tlv-<16 hex digits>-"
  std::string escapedMarker; // as written in JSON: "\u0000tlv-<16 hex digits>-"
  std::vector<std::string_view> strings;
};

/// Parses a JSON text, refusing nesting deeper than kMaxJsonDepth before anything recurses. The
/// document holds every string as written. Errors read "bad JSON: parse error at line 3, column
/// 7: ..." or give the depth and the line.
Result<nlohmann::ordered_json> ParseJson(std::string_view text);

/// The JSON text of doc, as the pieces of a file: top-level members one a line, the elements of
/// top-level arrays one a line, everything inside an element on its line, so that its size grows
/// linearly with the document's whatever the nesting. A string that is not valid UTF-8 (only a
/// caller's own can be) is written with U+FFFD for each bad byte. While the object lives, the
/// long data URIs of doc's buffers and images are moved out of doc into it; its destructor moves
/// them back.
class SerializedJson {
public:
  explicit SerializedJson(nlohmann::ordered_json& doc);
  ~SerializedJson();
  SerializedJson(const SerializedJson&) = delete;
  SerializedJson& operator=(const SerializedJson&) = delete;

  /// Views into this object.
  std::span<const std::span<const std::uint8_t>> Pieces() const { return pieces; }

private:
  struct Held {
    std::string* slot; ///< the uri string in doc, holding the placeholder meanwhile
    std::string text;
  };
  std::vector<Held> held;
  LiftedStrings lifted;
  std::string text;
  std::vector<std::span<const std::uint8_t>> pieces;
};

} // namespace gltf
