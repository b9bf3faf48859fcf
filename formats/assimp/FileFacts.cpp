/*
 * Finds FBX takes and signs of an animated field of view directly in a file's bytes. ReadFbxTakes
 * chooses by the leading magic between a walk over binary records, which jumps by their end
 * offsets, and a lexer for the ASCII form, which follows brace depth. Both look for AnimationStack
 * entries under Objects and pass what they find through TakeName and SetTime. The field of view
 * tests parse nothing and only search for byte sequences. Parsing works on views into the caller's
 * buffer, and only the take names are copied out.
 */
#include "formats/assimp/FileFacts.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace assimp {
namespace {

std::string_view Text(std::span<const std::uint8_t> file) {
  return {reinterpret_cast<const char*>(file.data()), file.size()};
}

// The length is spelled out because the text contains zero bytes, where a plain literal would be
// cut off.
constexpr std::string_view kBinaryMagic("Kaydara FBX Binary  \0\x1a\0", 23);
constexpr std::size_t kBinaryStart = 27;  // magic, then the uint32 version

/// A take's name as assimp gives it: binary FBX writes "Scene\0\1AnimStack", ASCII "AnimStack::Scene".
std::string TakeName(std::string_view raw, bool binary) {
  // Without the separator find gives npos, and substr then keeps the whole name.
  if (binary) return std::string(raw.substr(0, raw.find(std::string_view("\0\1", 2))));
  const std::size_t colons = raw.find("::");
  return std::string(colons == std::string_view::npos ? raw : raw.substr(colons + 2));
}

// Other property names are ignored, and a repeated one overwrites the earlier value.
void SetTime(FbxTake& take, std::string_view property, long long value) {
  if (property == "LocalStart") take.localStart = value;
  if (property == "LocalStop") take.localStop = value;
}

// ---- binary FBX: records with absolute end offsets, a null record closing each list ----

class BinaryFbx {
public:
  // Reads the version at offset 23, so the buffer must hold at least kBinaryStart bytes;
  // ReadFbxTakes checks this first. From version 7500 on, the record header fields are 64 bits
  // wide instead of 32.
  explicit BinaryFbx(std::span<const std::uint8_t> bytes) : file(bytes) {
    std::uint32_t version = 0;
    std::memcpy(&version, file.data() + 23, 4);
    wide = version >= 7500;
  }

  // Offsets count from the start of the file. The properties lie in [properties, propertiesEnd)
  // and the child records in [propertiesEnd, end).
  struct Record {
    std::size_t end = 0;
    std::size_t properties = 0, propertiesEnd = 0;
    std::string_view name;
  };

  /// The record at pos, which must end by limit; nothing for a null record or one that does not fit.
  std::optional<Record> At(std::size_t pos, std::size_t limit) const {
    // Three words and a name length byte: 3 * 8 + 1 = 25 or 3 * 4 + 1 = 13. The third word is the
    // byte size of the properties.
    const std::size_t header = wide ? 25 : 13;
    if (pos > limit || limit - pos < header) return std::nullopt;
    const std::uint64_t end = Word(pos), propertyBytes = Word(pos + (wide ? 16 : 8));
    const std::size_t nameLength = file[pos + header - 1];
    // A null record has end 0 and stops here. Requiring end > pos also makes ForEach advance with
    // every record, so its loop must finish.
    if (end <= pos || end > limit) return std::nullopt;
    Record r;
    r.end = static_cast<std::size_t>(end);
    r.properties = pos + header + nameLength;
    // Compares with the room left instead of adding, since a 64-bit propertyBytes could wrap the
    // sum.
    if (r.properties > r.end || propertyBytes > r.end - r.properties) return std::nullopt;
    r.propertiesEnd = r.properties + static_cast<std::size_t>(propertyBytes);
    r.name = Text(file).substr(pos + header, nameLength);
    return r;
  }

  /// Calls visit(record) for each record of the list from begin to end.
  template <class Visit>
  void ForEach(std::size_t begin, std::size_t end, Visit visit) const {
    std::size_t pos = begin;
    while (const std::optional<Record> r = At(pos, end)) {
      visit(*r);
      pos = r->end;
    }
  }

  template <class Visit>
  void ForEachChild(const Record& r, Visit visit) const { ForEach(r.propertiesEnd, r.end, visit); }

  /// A record's properties, as far as they are strings ('S') and 64-bit integers ('L'); every
  /// other kind is skipped by its size. Stops at a property that does not fit.
  struct Property {
    char type = 0;
    std::string_view text;
    long long integer = 0;
  };
  // Calls visit for skipped kinds too, with text and integer left at their defaults, so that
  // callers can count positions.
  template <class Visit>
  void ForEachProperty(const Record& r, Visit visit) const {
    std::size_t pos = r.properties;
    while (pos < r.propertiesEnd) {
      Property p;
      p.type = static_cast<char>(file[pos++]);
      std::size_t size = 0;
      switch (p.type) {
      case 'C': size = 1; break;
      case 'Y': size = 2; break;
      case 'I': case 'F': size = 4; break;
      case 'D': case 'L': size = 8; break;
      case 'S': case 'R':
        if (r.propertiesEnd - pos < 4) return;
        size = 4 + Uint32(pos);
        break;
      // Arrays start with three uint32: element count, encoding and stored byte length. The last
      // one, at offset 8, gives the size to skip, compressed or not.
      case 'f': case 'd': case 'l': case 'i': case 'b':
        if (r.propertiesEnd - pos < 12) return;
        size = 12 + Uint32(pos + 8);
        break;
      // The size of an unknown kind cannot be told, so nothing after it can be located.
      default: return;
      }
      if (size > r.propertiesEnd - pos) return;
      if (p.type == 'S') p.text = Text(file).substr(pos + 4, size - 4);
      if (p.type == 'L') std::memcpy(&p.integer, file.data() + pos, 8);
      visit(p);
      pos += size;
    }
  }

  std::size_t size() const { return file.size(); }

private:
  std::uint64_t Word(std::size_t pos) const {
    if (!wide) return Uint32(pos);
    std::uint64_t v = 0;
    std::memcpy(&v, file.data() + pos, 8);
    return v;
  }
  std::size_t Uint32(std::size_t pos) const {
    std::uint32_t v = 0;
    std::memcpy(&v, file.data() + pos, 4);
    return v;
  }

  std::span<const std::uint8_t> file;
  bool wide = false;
};

std::vector<FbxTake> BinaryTakes(std::span<const std::uint8_t> bytes) {
  std::vector<FbxTake> takes;
  const BinaryFbx fbx(bytes);
  fbx.ForEach(kBinaryStart, fbx.size(), [&](const BinaryFbx::Record& top) {
    if (top.name != "Objects") return;
    fbx.ForEachChild(top, [&](const BinaryFbx::Record& object) {
      if (object.name != "AnimationStack") return;
      FbxTake take;
      int index = 0;
      fbx.ForEachProperty(object, [&](const BinaryFbx::Property& p) {
        // An object's properties are its id, its name and its class, so the name is at index 1.
        if (index++ == 1 && p.type == 'S') take.name = TakeName(p.text, true);
      });
      fbx.ForEachChild(object, [&](const BinaryFbx::Record& block) {
        if (block.name != "Properties70") return;
        fbx.ForEachChild(block, [&](const BinaryFbx::Record& property) {
          if (property.name != "P") return;
          std::string_view name;
          int i = 0;
          fbx.ForEachProperty(property, [&](const BinaryFbx::Property& p) {
            if (i == 0 && p.type == 'S') name = p.text;
            // A P record holds name, type, label, flags and then the value, which puts the time at
            // index 4. The name at index 0 has been stored by then.
            if (i == 4 && p.type == 'L') SetTime(take, name, p.integer);
            ++i;
          });
        });
      });
      takes.push_back(std::move(take));
    });
  });
  return takes;
}

// ---- ASCII FBX: "Key: value, value {" blocks, strings in double quotes, ';' comments ----

struct Token {
  // End is the default kind, so an empty Token returned by the lexer ends the parse.
  enum Kind { Key, String, Word, Open, Close, End } kind = End;
  std::string_view text;
};

class AsciiLexer {
public:
  explicit AsciiLexer(std::string_view s) : text(s) {}

  // Commas are skipped like white space, so values come out as a plain sequence. A string without
  // a closing quote ends the input.
  Token Next() {
    while (pos < text.size()) {
      const char c = text[pos];
      if (c == ';') {
        const std::size_t eol = text.find('\n', pos);
        pos = eol == std::string_view::npos ? text.size() : eol + 1;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',') {
        ++pos;
      } else {
        break;
      }
    }
    if (pos >= text.size()) return {};
    const char c = text[pos];
    if (c == '{') return {Token::Open, text.substr(pos++, 1)};
    if (c == '}') return {Token::Close, text.substr(pos++, 1)};
    if (c == '"') {
      const std::size_t close = text.find('"', pos + 1);
      if (close == std::string_view::npos) return {};
      const std::string_view s = text.substr(pos + 1, close - pos - 1);
      pos = close + 1;
      return {Token::String, s};
    }
    // strchr also matches its own terminator, so a zero byte ends a word as well.
    const std::size_t begin = pos;
    while (pos < text.size() && std::strchr(" \t\r\n,{}\";:", text[pos]) == nullptr) ++pos;
    if (pos < text.size() && text[pos] == ':') return {Token::Key, text.substr(begin, pos++ - begin)};
    // Without this step the same position would yield empty words forever.
    if (pos == begin) ++pos;  // a lone ':' or other stray byte
    return {Token::Word, text.substr(begin, pos - begin)};
  }

private:
  std::string_view text;
  std::size_t pos = 0;
};

std::vector<FbxTake> AsciiTakes(std::string_view text) {
  std::vector<FbxTake> takes;
  AsciiLexer lexer(text);
  // Each of the last two is the brace depth of a block's contents, or -1 outside it. Objects sets
  // objectsDepth to 1, and an AnimationStack at depth 1 sets takeDepth to 2; its closing brace
  // brings depth back to 1, below 2, and clears it.
  int depth = 0, objectsDepth = -1, takeDepth = -1;
  Token token = lexer.Next();
  while (token.kind != Token::End) {
    if (token.kind == Token::Open) { ++depth; token = lexer.Next(); continue; }
    if (token.kind == Token::Close) {
      --depth;
      if (depth < takeDepth) takeDepth = -1;
      if (depth < objectsDepth) objectsDepth = -1;
      token = lexer.Next();
      continue;
    }
    if (token.kind != Token::Key) { token = lexer.Next(); continue; }
    // A key and its values, up to the next key or brace; the first string and the last value
    // are all that is needed, so long value lists cost no memory.
    const std::string_view key = token.text;
    std::string_view firstString, lastWord;
    bool anyString = false;
    // Leaves token on the first one that is not a value, so the outer loop handles it without
    // another Next.
    for (token = lexer.Next(); token.kind == Token::String || token.kind == Token::Word; token = lexer.Next()) {
      if (token.kind == Token::String && !anyString) {
        firstString = token.text;
        anyString = true;
      }
      lastWord = token.text;
    }
    const bool opens = token.kind == Token::Open;
    if (depth == 0 && key == "Objects" && opens) {
      objectsDepth = 1;
    } else if (objectsDepth >= 0 && depth == objectsDepth && key == "AnimationStack" && opens) {
      FbxTake take;
      // The id before the name is a bare number, so the first quoted string is the name.
      take.name = TakeName(firstString, false);
      takes.push_back(std::move(take));
      takeDepth = depth + 1;
    } else if (takeDepth >= 0 && depth >= takeDepth && key == "P" && !takes.empty()) {
      long long value = 0;
      const auto [end, ec] = std::from_chars(lastWord.data(), lastWord.data() + lastWord.size(), value);
      // The whole word must be an integer: "1.5" stops at the point and is ignored, as is an empty
      // value.
      if (ec == std::errc() && end == lastWord.data() + lastWord.size()) SetTime(takes.back(), firstString, value);
    }
  }
  return takes;
}

bool Contains(std::span<const std::uint8_t> file, std::string_view what) {
  return Text(file).find(what) != std::string_view::npos;
}

} // namespace

std::vector<FbxTake> ReadFbxTakes(std::span<const std::uint8_t> file) {
  // The size test comes first because BinaryFbx reads the version without checking. Anything else
  // goes to the ASCII parser, which gives no takes if it meets no matching blocks.
  if (file.size() >= kBinaryStart && Text(file).substr(0, kBinaryMagic.size()) == kBinaryMagic) return BinaryTakes(file);
  return AsciiTakes(Text(file));
}

bool FbxAnimatesFieldOfView(std::span<const std::uint8_t> file) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the zero byte inside the pattern; converted from a plain literal, the
  // pattern would end at "FocalLength" and match far more.
  return Contains(file, "FocalLength\0\1AnimCurveNode"sv) || Contains(file, "FieldOfView\0\1AnimCurveNode"sv) ||
         Contains(file, "\"AnimCurveNode::FocalLength\""sv) || Contains(file, "\"AnimCurveNode::FieldOfView\""sv);
}

bool ColladaAnimatesFieldOfView(std::span<const std::uint8_t> file) {
  // The closing quote is part of the pattern, so the attribute value must end in the parameter
  // name; both XML quote styles are covered.
  return Contains(file, "/xfov\"") || Contains(file, "/yfov\"") || Contains(file, "/xfov'") || Contains(file, "/yfov'");
}

} // namespace assimp
