#include "formats/gltf/JsonText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <cstdio>
#include <random>
#include <unordered_map>

namespace gltf {
namespace {

using json = nlohmann::ordered_json;

/// Strings shorter than this are left to the parser: lifting pays off only for bulk data.
constexpr std::size_t kLiftFrom = 1024;

/// The bytes a string may hold and still be copied as it is: ASCII but control characters, the
/// quote and the backslash.
constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  return plain;
}();

/// The end of the plain run of text from `from`: eight bytes a step while none of them can be
/// other than plain (a word with a byte below 0x20, at or above 0x80, a quote or a backslash is
/// looked at a byte at a time).
std::size_t PlainRunEnd(const char* t, std::size_t from, std::size_t n) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  auto hasZero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
  std::size_t i = from;
  while (i + 8 <= n) {
    std::uint64_t w;
    std::memcpy(&w, t + i, 8);
    const std::uint64_t suspect = ((w - 0x20 * kOnes) & ~w & kHigh) | (w & kHigh) | hasZero(w ^ (0x22 * kOnes)) |
                                  hasZero(w ^ (0x5C * kOnes));
    if (suspect != 0) break;
    i += 8;
  }
  while (i < n && kPlain[static_cast<unsigned char>(t[i])]) ++i;
  return i;
}

/// Whether the string that ends before `after` is an object's key: a colon follows it. Keys stay
/// in the text, as only values are put back.
bool IsKey(std::string_view text, std::size_t after) {
  while (after < text.size() && (text[after] == ' ' || text[after] == '\t' || text[after] == '\n' || text[after] == '\r')) {
    ++after;
  }
  return after < text.size() && text[after] == ':';
}

std::size_t LineOf(std::string_view text, std::size_t at) {
  return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

Error BadJson(const json::exception& e) {
  // e.what() reads "[json.exception.parse_error.101] parse error at line 3, column 7: ...";
  // a number beyond a double's range comes as out_of_range.406, also a fault of the file.
  const std::string what = e.what();
  const auto cut = what.find("] ");
  return Error{"bad JSON: " + (cut == std::string::npos ? what : what.substr(cut + 2))};
}

/// Builds the document from the parser's events. The library's own builder finds each key of an
/// object by a linear search through the keys before it (a 1 MB object of 100,000 keys took 27 s)
/// and copies an object's members whenever their vector grows (its keys are const, so they cannot
/// be moved). Here members collect in a vector of their own and make their object once, with
/// duplicate keys found by hashing: the last value of a key stays at the key's first place, as the
/// library keeps it.
class DocumentBuilder {
public:
  using number_integer_t = json::number_integer_t;
  using number_unsigned_t = json::number_unsigned_t;
  using number_float_t = json::number_float_t;
  using string_t = json::string_t;
  using binary_t = json::binary_t;

  bool null() { return Add(json(nullptr)); }
  bool boolean(bool v) { return Add(json(v)); }
  bool number_integer(number_integer_t v) { return Add(json(v)); }
  bool number_unsigned(number_unsigned_t v) { return Add(json(v)); }
  bool number_float(number_float_t v, const string_t&) { return Add(json(v)); }
  bool string(string_t& v) { return Add(json(std::move(v))); }
  bool binary(binary_t& v) { return Add(json::binary(std::move(v))); }
  bool start_object(std::size_t) {
    frames.push_back({true, {}, {}, {}});
    return true;
  }
  bool key(string_t& k) {
    frames.back().key = std::move(k);
    return true;
  }
  bool end_object() {
    Frame frame = std::move(frames.back());
    frames.pop_back();
    return Add(MakeObject(frame.members));
  }
  bool start_array(std::size_t) {
    frames.push_back({false, {}, {}, json::array()});
    return true;
  }
  bool end_array() {
    json array = std::move(frames.back().array);
    frames.pop_back();
    return Add(std::move(array));
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    error = BadJson(static_cast<const json::exception&>(e));
    return false;
  }

  json root;
  std::optional<Error> error;

private:
  using Members = std::vector<std::pair<std::string, json>>;
  struct Frame {
    bool object;
    std::string key;
    Members members;
    json array;
  };

  bool Add(json value) {
    if (frames.empty()) {
      root = std::move(value);
    } else if (frames.back().object) {
      frames.back().members.emplace_back(std::move(frames.back().key), std::move(value));
    } else {
      frames.back().array.get_ref<json::array_t&>().push_back(std::move(value));
    }
    return true;
  }

  static json MakeObject(Members& members) {
    json object = json::object();
    auto& map = object.get_ref<json::object_t&>();
    map.reserve(members.size());
    if (members.size() <= 8) {
      for (auto& member : members) {
        const auto same = std::find_if(map.begin(), map.end(), [&](const auto& m) { return m.first == member.first; });
        if (same != map.end()) same->second = std::move(member.second);
        else map.emplace_back(std::move(member.first), std::move(member.second));
      }
      return object;
    }
    // Views of the keys in the object, whose vector was sized once and never moves.
    std::unordered_map<std::string_view, std::size_t> firstAt;
    firstAt.reserve(members.size());
    for (auto& member : members) {
      const auto found = firstAt.find(member.first);
      if (found != firstAt.end()) {
        (map.begin() + static_cast<std::ptrdiff_t>(found->second))->second = std::move(member.second);
        continue;
      }
      map.emplace_back(std::move(member.first), std::move(member.second));
      firstAt.emplace(map.back().first, map.size() - 1);
    }
    return object;
  }

  std::vector<Frame> frames;
};

Result<json> Parse(std::string_view text) {
  DocumentBuilder builder;
  if (!json::sax_parse(text.data(), text.data() + text.size(), &builder)) {
    return builder.error ? *builder.error : Error{"bad JSON"};
  }
  return std::move(builder.root);
}

/// Puts back every lifted string in value and below it.
void PutBack(json& value, const LiftedStrings& lifted) {
  if (value.is_string()) {
    if (auto text = lifted.Find(value.get_ref<const std::string&>())) value = std::string(*text);
  } else if (value.is_structured()) {
    for (json& child : value) PutBack(child, lifted);
  }
}

/// The uri strings of the objects of the top-level arrays "buffers" and "images": where data
/// URIs belong, and the only strings the writer takes out.
template <class Json, class Visit>
void ForEachDataUri(Json& doc, Visit visit) {
  if (!doc.is_object()) return;
  for (const char* list : {"buffers", "images"}) {
    const auto found = doc.find(list);
    if (found == doc.end() || !found->is_array()) continue;
    for (auto& item : *found) {
      if (!item.is_object()) continue;
      const auto uri = item.find("uri");
      if (uri != item.end() && uri->is_string()) visit(*uri);
    }
  }
}

/// Puts back every lifted string: those of buffers and images first, and only when some were
/// elsewhere (a data URI in extras), the rest with a walk of the whole document.
void PutBackAll(json& doc, const LiftedStrings& lifted) {
  std::size_t found = 0;
  ForEachDataUri(doc, [&](json& uri) {
    if (auto text = lifted.Find(uri.get_ref<const std::string&>())) {
      uri = std::string(*text);
      ++found;
    }
  });
  if (found < lifted.Size()) PutBack(doc, lifted);
}

} // namespace

LiftedStrings::LiftedStrings() {
  std::random_device random;
  const std::uint64_t value = (std::uint64_t{random()} << 32) ^ random();
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(value));
  marker = std::string(1, '\0') + "tlv-" + hex + "-";
  escapedMarker = std::string("\\u0000tlv-") + hex + "-";
}

std::optional<std::string_view> LiftedStrings::Find(std::string_view value) const {
  if (value.size() <= marker.size() || value.compare(0, marker.size(), marker) != 0) return std::nullopt;
  const char* digits = value.data() + marker.size();
  std::size_t k = 0;
  const auto [end, ec] = std::from_chars(digits, value.data() + value.size(), k);
  if (ec != std::errc() || end != value.data() + value.size() || k >= strings.size()) return std::nullopt;
  return strings[k];
}

std::string LiftedStrings::Add(std::string_view text) {
  strings.push_back(text);
  return marker + std::to_string(strings.size() - 1);
}

bool LiftedStrings::IsPlain(std::string_view text) { return PlainRunEnd(text.data(), 0, text.size()) == text.size(); }

std::vector<std::span<const std::uint8_t>> LiftedStrings::Splice(std::string_view text) const {
  auto bytes = [](std::string_view s) {
    return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
  };
  std::vector<std::span<const std::uint8_t>> pieces;
  std::size_t from = 0;
  std::size_t search = 0;
  while (true) {
    const std::size_t at = text.find(escapedMarker, search);
    if (at == std::string_view::npos) break;
    const char* digits = text.data() + at + escapedMarker.size();
    std::size_t k = 0;
    const auto [end, ec] = std::from_chars(digits, text.data() + text.size(), k);
    search = static_cast<std::size_t>(end - text.data());
    if (ec != std::errc() || k >= strings.size()) continue;
    pieces.push_back(bytes(text.substr(from, at - from)));
    pieces.push_back(bytes(strings[k]));
    from = search;
  }
  pieces.push_back(bytes(text.substr(from)));
  return pieces;
}

Result<json> ParseJson(std::string_view text) {
  LiftedStrings lifted;
  std::string compact; // the text with placeholders, once a string is lifted
  std::size_t copied = 0;
  std::size_t depth = 0;
  const char* t = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = t[i];
    if (c == '"') {
      std::size_t j = PlainRunEnd(t, i + 1, n);
      if (j < n && t[j] == '"') {
        const std::string_view content(t + i + 1, j - i - 1);
        if (content.size() >= kLiftFrom && content.substr(0, 5) == "data:" && !IsKey(text, j + 1)) {
          compact.append(t + copied, i + 1 - copied);
          compact += lifted.EscapedMarker() + std::to_string(lifted.Size());
          (void)lifted.Add(content);
          copied = j;
        }
        i = j + 1;
        continue;
      }
      // Escapes or bytes beyond ASCII: only the closing quote matters here.
      while (j < n && t[j] != '"') j += t[j] == '\\' ? 2 : 1;
      i = j + 1;
      continue;
    }
    if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) {
        return Error{"bad JSON: arrays and objects nest more than " + std::to_string(kMaxJsonDepth) +
                     " deep (at line " + std::to_string(LineOf(text, i)) + ")"};
      }
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
    ++i;
  }
  if (lifted.Size() == 0) return Parse(text);
  compact.append(t + copied, n - copied);
  auto doc = Parse(compact);
  if (!doc) {
    // The message's columns are those of the compacted text; the text as written gives its own.
    auto original = Parse(text);
    return original ? doc.error() : original.error();
  }
  PutBackAll(*doc, lifted);
  return doc;
}

namespace {

std::string Serialize(const json& doc) {
  constexpr auto kReplace = json::error_handler_t::replace;
  auto dump = [&](const json& value) { return value.dump(-1, ' ', false, kReplace); };
  if (!doc.is_object()) return dump(doc) + "\n";
  std::string out = "{";
  bool first = true;
  for (auto member = doc.begin(); member != doc.end(); ++member) {
    out += first ? "\n " : ",\n ";
    first = false;
    out += dump(json(member.key()));
    out += ": ";
    const json& value = *member;
    if (!value.is_array() || value.empty()) {
      out += dump(value);
      continue;
    }
    out += "[";
    for (std::size_t i = 0; i < value.size(); ++i) {
      out += i == 0 ? "\n  " : ",\n  ";
      out += dump(value[i]);
    }
    out += "\n ]";
  }
  out += first ? "}\n" : "\n}\n";
  return out;
}

} // namespace

SerializedJson::SerializedJson(json& doc) {
  ForEachDataUri(doc, [&](json& uri) {
    std::string& value = uri.get_ref<std::string&>();
    if (value.size() >= kLiftFrom && value.compare(0, 5, "data:") == 0 && LiftedStrings::IsPlain(value)) {
      held.push_back({&value, std::move(value)});
    }
  });
  // Placeholders once every string has its place, so no view moves with the vector.
  for (Held& h : held) *h.slot = lifted.Add(h.text);
  text = Serialize(doc);
  pieces = lifted.Splice(text);
}

SerializedJson::~SerializedJson() {
  for (Held& h : held) *h.slot = std::move(h.text);
}

} // namespace gltf
