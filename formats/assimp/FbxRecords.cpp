#include "formats/assimp/FbxRecords.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <type_traits>

#include "formats/assimp/FbxInflatedCopy.h"

namespace assimp::fbx {
namespace {

using base::Error;
using base::Result;

constexpr std::string_view kBinaryMagic("Kaydara FBX Binary  \0\x1a\0", 23);
constexpr std::size_t kBinaryStart = 27;  // magic, then the uint32 version
/// Deeper than any writer nests (a scene's records go five or six levels down); a crafted file
/// must not run the walk out of stack.
constexpr int kMaxDepth = 64;
/// deflate cannot make its output smaller than about 1/1032 of its input: a compressed array
/// whose count claims more is a lie, found before anything is inflated.
constexpr std::uint64_t kMaxDeflateRatio = 1032;
/// The most bytes a file's compressed arrays may inflate to, as a multiple of the file's size
/// (with a floor for small files): geometry deflates by a few times, never by this much, while a
/// file of zlib bombs would have assimp allocate gigabytes. Checked before anything is inflated.
constexpr std::uint64_t kMaxInflationOfFile = 64;
constexpr std::uint64_t kMinInflatedBudget = std::uint64_t{256} << 20;
/// An ASCII record with more values than this is an array written without a count (FBX 6):
/// held as one array value rather than a value per number.
constexpr std::size_t kMaxListedValues = 64;

std::string_view Text(std::span<const std::uint8_t> file) {
  return {reinterpret_cast<const char*>(file.data()), file.size()};
}

std::size_t ElementSize(char element) {
  switch (element) {
    case 'd': case 'l': return 8;
    case 'f': case 'i': return 4;
    case 'b': return 1;
    default: return 0;
  }
}

/// Why a binary array's bytes do not hold its count, or empty; a compressed array is checked here
/// only against what deflate can make of its size (Inflate checks the rest).
std::string BinaryArrayDamage(const Value& v, std::uint32_t encoding) {
  const std::uint64_t expected = v.count * ElementSize(v.element);
  const std::string counted = std::to_string(v.count) + " values";
  if (encoding == 0) {
    if (v.data.size() == expected) return {};
    return "states " + counted + " (" + std::to_string(expected) + " bytes) but holds " + std::to_string(v.data.size()) +
           " bytes";
  }
  if (encoding != 1) return "has an unknown encoding " + std::to_string(encoding);
  if (expected > v.data.size() * kMaxDeflateRatio + 1024) {
    return "states " + counted + " (" + std::to_string(expected) + " bytes), more than its " +
           std::to_string(v.data.size()) + " compressed bytes can hold";
  }
  return {};
}

std::string PathText(std::span<const std::string> labels) {
  std::string text;
  for (const std::string& label : labels) text += (text.empty() ? "" : " > ") + label;
  return text;
}

/// How a message names a record: its name, and for an object its own name ("Geometry 'Ground'").
std::string Label(std::span<const std::string_view> path, const std::vector<Value>& values, bool binary) {
  std::string label(path.back());
  if (path.size() == 2 && path[0] == "Objects" && values.size() > 1 && values[1].kind == Value::Text) {
    label += " '" + std::string(ObjectName(values[1].text, binary)) + "'";
  }
  return label;
}

// ---- binary FBX: records with absolute end offsets, a null record closing each list ----

class BinaryReader {
 public:
  BinaryReader(std::span<const std::uint8_t> bytes, const Keep& keep, Document& doc) : file(bytes), keep(keep), doc(doc) {
    std::uint32_t version = 0;
    std::memcpy(&version, file.data() + 23, 4);
    wide = version >= 7500;
  }

  base::Status Read() {
    if (base::Status st = List(kBinaryStart, file.size(), 0, doc.top); !st) return st;
    if (!overBudget.empty()) return base::Error{overBudget};
    return {};
  }

 private:
  base::Status List(std::size_t begin, std::size_t limit, int depth, std::vector<Record>& sink) {
    if (depth > kMaxDepth) return Error{"records nest deeper than " + std::to_string(kMaxDepth) + " levels"};
    std::size_t pos = begin;
    const std::size_t header = wide ? 25 : 13;
    // Laid out as writers lay records out: a list fills its room exactly, a nested one closed by
    // a null record at its end.
    bool laidOut = pos == limit;
    while (pos <= limit && limit - pos >= header) {
      const std::uint64_t end = Word(pos), valueCount = Word(pos + (wide ? 8 : 4)), propertyBytes = Word(pos + (wide ? 16 : 8));
      const std::size_t nameLength = file[pos + header - 1];
      if (end == 0) {  // the null record closing the list
        laidOut = depth == 0 || (limit - pos == header && valueCount == 0 && propertyBytes == 0 && nameLength == 0);
        break;
      }
      if (end <= pos || end > limit) break;  // one that does not fit
      const std::size_t properties = pos + header + nameLength;
      if (properties > end || propertyBytes > end - properties) break;
      const std::size_t propertiesEnd = properties + static_cast<std::size_t>(propertyBytes);
      records.push_back(pos);
      path.push_back(Text(file).substr(pos + header, nameLength));
      const bool kept = keep(path);
      Record record;
      record.name = path.back();
      // An object's values are read even when it is not kept, for its name in messages.
      const bool named = kept || (path.size() == 2 && path[0] == "Objects");
      if (Values(properties, propertiesEnd, named ? &record.values : nullptr, kept) != std::optional(valueCount)) asWritten = false;
      labels.push_back(Label(path, record.values, true));
      if (!kept) record.values.clear();
      std::vector<Record>& children = kept ? record.children : sink;
      if (base::Status st = List(propertiesEnd, static_cast<std::size_t>(end), depth + 1, children); !st) return st;
      if (kept) sink.push_back(std::move(record));
      path.pop_back();
      labels.pop_back();
      pos = static_cast<std::size_t>(end);
      laidOut = depth == 0 && pos == limit;
    }
    if (!laidOut) asWritten = false;
    return {};
  }

  /// The values from pos to end; into out when the record is kept (or named). Stops at one that
  /// does not fit; the number of values when they fill the room exactly, else nothing.
  std::optional<std::uint64_t> Values(std::size_t pos, std::size_t end, std::vector<Value>* out, bool kept) {
    constexpr std::nullopt_t kUneven = std::nullopt;
    std::uint64_t n = 0;
    for (; pos < end; ++n) {
      const char type = static_cast<char>(file[pos++]);
      Value v;
      std::size_t size = 0;
      switch (type) {
        case 'C': size = 1; break;
        case 'Y': size = 2; break;
        case 'I': case 'F': size = 4; break;
        case 'D': case 'L': size = 8; break;
        case 'S': case 'R':
          if (end - pos < 4) return kUneven;
          size = 4 + Uint32(pos);
          break;
        case 'f': case 'd': case 'l': case 'i': case 'b':
          if (end - pos < 12) return kUneven;
          size = 12 + Uint32(pos + 8);
          break;
        default: return kUneven;
      }
      if (size > end - pos) return kUneven;
      const char* at = reinterpret_cast<const char*>(file.data() + pos);
      switch (type) {
        case 'C': v.integer = file[pos]; break;
        case 'Y': { std::int16_t x; std::memcpy(&x, at, 2); v.integer = x; break; }
        case 'I': { std::int32_t x; std::memcpy(&x, at, 4); v.integer = x; break; }
        case 'L': { std::int64_t x; std::memcpy(&x, at, 8); v.integer = x; break; }
        case 'F': { float x; std::memcpy(&x, at, 4); v.kind = Value::Real; v.real = x; break; }
        case 'D': { double x; std::memcpy(&x, at, 8); v.kind = Value::Real; v.real = x; break; }
        case 'S': case 'R': v.kind = Value::Text; v.text = std::string_view(at + 4, size - 4); break;
        default: {
          v.kind = Value::Array;
          v.element = type;
          v.count = Uint32(pos);
          const std::uint32_t encoding = Uint32(pos + 4);
          v.compressed = encoding == 1;
          v.data = std::string_view(at + 12, size - 12);
          v.damage = BinaryArrayDamage(v, encoding);
          if (v.compressed && v.damage.empty()) inflated += v.count * ElementSize(v.element);
          if (inflated > budget) {
            if (overBudget.empty()) {
              overBudget = "the file's compressed arrays inflate to more than " + std::to_string(budget) + " bytes (" +
                           std::to_string(kMaxInflationOfFile) + " times its " + std::to_string(file.size()) +
                           " bytes), which no scene's geometry compresses to";
            }
            return kUneven;
          }
          // Compressed arrays are inflated once the walk is done (Inflate), their messages then.
          if (v.compressed && v.damage.empty()) {
            CompressedArray& a = arrays.emplace_back();
            a.words = pos;
            a.end = pos + size;
            a.count = v.count;
            a.bytes = v.count * ElementSize(v.element);
            a.kept = kept;
            if (!kept) a.owner = Owner();
          }
          if (!v.damage.empty() && !kept && doc.damage.empty()) {
            doc.damage = Owner() + ": the array " + v.damage;
            damagedAfter = arrays.size();
          }
        }
      }
      if (out) out->push_back(std::move(v));
      pos += size;
    }
    return n;
  }

  /// How a message names the record whose values are read.
  std::string Owner() {
    labels.emplace_back(path.back());
    std::string text = PathText(labels);
    labels.pop_back();
    return text;
  }

  std::uint64_t Word(std::size_t pos) const {
    if (!wide) return Uint32(pos);
    std::uint64_t v = 0;
    std::memcpy(&v, file.data() + pos, 8);
    return v;
  }
  std::uint32_t Uint32(std::size_t pos) const {
    std::uint32_t v = 0;
    std::memcpy(&v, file.data() + pos, 4);
    return v;
  }

  std::span<const std::uint8_t> file;
  const Keep& keep;
  Document& doc;
  bool wide = false;
  std::vector<std::string_view> path;
  std::vector<std::string> labels;  ///< per path, for messages
  const std::uint64_t budget = std::max<std::uint64_t>(kMaxInflationOfFile * file.size(), kMinInflatedBudget);
  std::uint64_t inflated = 0;  ///< what the compressed arrays so far declare
  std::string overBudget;

 public:
  std::vector<CompressedArray> arrays;  ///< in file order
  std::vector<std::size_t> records;     ///< every record's offset, in file order
  /// The arrays before the first damaged array of a record not kept (doc.damage), if any.
  std::size_t damagedAfter = ~std::size_t{0};
  /// Whether every list and record is laid out as writers lay them out, so that a copy of the file
  /// with its arrays inflated is read by assimp as the file is.
  bool asWritten = true;
  bool Wide() const { return wide; }
};

// ---- ASCII FBX: "Key: value, value {" blocks, strings in double quotes, ';' comments ----

struct Token {
  enum Kind { Key, String, Word, Open, Close, End } kind = End;
  std::string_view text;
};

class AsciiLexer {
 public:
  explicit AsciiLexer(std::string_view s) : text(s) {}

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
      if (close == std::string_view::npos) {
        pos = text.size();
        return {};
      }
      const std::string_view s = text.substr(pos + 1, close - pos - 1);
      pos = close + 1;
      return {Token::String, s};
    }
    const std::size_t begin = pos;
    while (pos < text.size() && std::strchr(" \t\r\n,{}\";:", text[pos]) == nullptr) ++pos;
    if (pos < text.size() && text[pos] == ':') return {Token::Key, text.substr(begin, pos++ - begin)};
    if (pos == begin) ++pos;  // a lone ':' or other stray byte
    return {Token::Word, text.substr(begin, pos - begin)};
  }

 private:
  std::string_view text;
  std::size_t pos = 0;
};

Value WordValue(std::string_view word) {
  Value v;
  const char* end = word.data() + word.size();
  if (auto [p, ec] = std::from_chars(word.data(), end, v.integer); ec == std::errc() && p == end) return v;
  if (auto [p, ec] = std::from_chars(word.data(), end, v.real); ec == std::errc() && p == end) {
    v.kind = Value::Real;
    return v;
  }
  v.kind = Value::Text;
  v.text = word;
  return v;
}

/// An ASCII FBX 7 array's count, written "*24" before its block.
std::optional<std::uint64_t> ArrayCount(const Token& t) {
  if (t.kind != Token::Word || t.text.size() < 2 || t.text[0] != '*') return std::nullopt;
  std::uint64_t n = 0;
  const char* end = t.text.data() + t.text.size();
  const auto [p, ec] = std::from_chars(t.text.data() + 1, end, n);
  if (ec != std::errc() || p != end) return std::nullopt;
  return n;
}

class AsciiReader {
 public:
  AsciiReader(std::string_view text, const Keep& keep, Document& doc) : lexer(text), keep(keep), doc(doc) {}

  base::Status Read() {
    token = lexer.Next();
    return List(0, doc.top, std::nullopt);
  }

 private:
  /// Records up to the '}' closing the block (consumed) or the end. arrayCount is the enclosing
  /// record's "*N".
  base::Status List(int depth, std::vector<Record>& sink, std::optional<std::uint64_t> arrayCount) {
    if (depth > kMaxDepth) return Error{"records nest deeper than " + std::to_string(kMaxDepth) + " levels"};
    while (token.kind != Token::End) {
      if (token.kind == Token::Close) {
        token = lexer.Next();
        if (depth > 0) return {};
        continue;
      }
      if (token.kind != Token::Key) {
        token = lexer.Next();
        continue;
      }
      path.push_back(token.text);
      const bool kept = keep(path);
      const bool named = kept || (path.size() == 2 && path[0] == "Objects");
      Record record;
      record.name = token.text;
      std::optional<std::uint64_t> count;
      std::size_t n = 0;
      std::string_view first, last;
      for (token = lexer.Next(); token.kind == Token::String || token.kind == Token::Word; token = lexer.Next()) {
        if (n == 0) {
          first = token.text;
          count = ArrayCount(token);
        }
        last = token.text;
        if (named && n < kMaxListedValues) {
          Value v;
          if (token.kind == Token::String) {
            v.kind = Value::Text;
            v.text = token.text;
          } else {
            v = WordValue(token.text);
          }
          record.values.push_back(v);
        }
        ++n;
      }
      const bool isArray = (record.name == "a" && arrayCount) || n > kMaxListedValues;
      if (isArray) {
        Value v;
        v.kind = Value::Array;
        v.element = 'a';
        v.count = arrayCount && record.name == "a" ? *arrayCount : n;
        v.data = n == 0 ? std::string_view() : std::string_view(first.data(), last.data() + last.size() - first.data());
        if (v.count != n) v.damage = "states " + std::to_string(v.count) + " values but holds " + std::to_string(n);
        const bool damaged = !v.damage.empty();
        record.values.assign(1, std::move(v));
        if (damaged && !kept && doc.damage.empty()) {
          // "a" holds the array of the record above it, which names it.
          if (record.name != "a") labels.emplace_back(path.back());
          doc.damage = PathText(labels) + ": the array " + record.values[0].damage;
          if (record.name != "a") labels.pop_back();
        }
      }
      labels.push_back(Label(path, record.values, false));
      if (!kept) record.values.clear();
      if (token.kind == Token::Open) {
        token = lexer.Next();
        std::vector<Record>& children = kept ? record.children : sink;
        if (base::Status st = List(depth + 1, children, count); !st) return st;
      }
      if (kept) sink.push_back(std::move(record));
      path.pop_back();
      labels.pop_back();
    }
    return {};
  }

  AsciiLexer lexer;
  const Keep& keep;
  Document& doc;
  Token token;
  std::vector<std::string_view> path;
  std::vector<std::string> labels;  ///< per path, for messages
};

/// Calls add(text) for each number of an ASCII array.
template <class Add>
bool ForEachAsciiNumber(std::string_view data, Add add) {
  std::size_t pos = 0;
  while (pos < data.size()) {
    const char c = data[pos];
    if (c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++pos;
      continue;
    }
    std::size_t end = pos;
    while (end < data.size() && std::strchr(", \t\r\n", data[end]) == nullptr) ++end;
    if (!add(data.substr(pos, end - pos))) return false;
    pos = end;
  }
  return true;
}

/// The array's raw elements (inflated when compressed: held from the walk for a kept record);
/// checked sound. `scratch` holds them when they are inflated here.
Result<std::string_view> RawBytes(const Value& a, std::string& scratch) {
  if (!a.compressed) return a.data;
  if (a.inflated) return std::string_view(a.inflated.get(), a.count * ElementSize(a.element));
  scratch.assign(a.count * ElementSize(a.element), '\0');
  uLongf size = static_cast<uLongf>(scratch.size());
  const int status = uncompress(reinterpret_cast<Bytef*>(scratch.data()), &size,
                                reinterpret_cast<const Bytef*>(a.data.data()), static_cast<uLong>(a.data.size()));
  if (status != Z_OK || size != scratch.size()) return Error{"its compressed data is damaged"};
  return std::string_view(scratch);
}

template <class T>
Result<std::vector<T>> Elements(const Value& a) {
  if (a.kind != Value::Array) return Error{"it is not an array"};
  if (!a.damage.empty()) return Error{"the array " + a.damage};
  std::vector<T> out;
  if (a.element == 'a') {
    out.reserve(a.count);
    bool numbers = ForEachAsciiNumber(a.data, [&](std::string_view s) {
      T v{};
      const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
      if (ec != std::errc() || p != s.data() + s.size()) {
        double d = 0.0;
        const auto [q, ec2] = std::from_chars(s.data(), s.data() + s.size(), d);
        if (ec2 != std::errc() || q != s.data() + s.size()) return false;
        // An integer array's value written as a decimal: refused where the type cannot hold it.
        if constexpr (std::is_integral_v<T>) {
          if (!(d >= static_cast<double>(std::numeric_limits<T>::lowest()) &&
                d < static_cast<double>(std::numeric_limits<T>::max()))) {
            return false;
          }
        }
        v = static_cast<T>(d);
      }
      out.push_back(v);
      return true;
    });
    if (!numbers) return Error{"the array holds a value that is not a number or does not fit its type"};
    return out;
  }
  std::string scratch;
  auto bytes = RawBytes(a, scratch);
  if (!bytes) return bytes.error();
  out.resize(a.count);
  const char* p = bytes->data();
  for (std::uint64_t i = 0; i < a.count; ++i) {
    switch (a.element) {
      case 'd': { double x; std::memcpy(&x, p + 8 * i, 8); out[i] = static_cast<T>(x); break; }
      case 'f': { float x; std::memcpy(&x, p + 4 * i, 4); out[i] = static_cast<T>(x); break; }
      case 'l': { std::int64_t x; std::memcpy(&x, p + 8 * i, 8); out[i] = static_cast<T>(x); break; }
      case 'i': { std::int32_t x; std::memcpy(&x, p + 4 * i, 4); out[i] = static_cast<T>(x); break; }
      default: out[i] = static_cast<T>(static_cast<unsigned char>(p[i])); break;
    }
  }
  return out;
}

/// Gives the kept records' compressed arrays their bytes and verdicts from the inflated copy.
void TakeInflated(std::vector<Record>& records, const std::uint8_t* file, const std::vector<CompressedArray>& arrays,
                  const std::shared_ptr<std::uint8_t[]>& copy) {
  for (Record& r : records) {
    for (Value& v : r.values) {
      if (v.kind != Value::Array || !v.compressed || !v.damage.empty()) continue;
      const std::size_t words = static_cast<std::size_t>(reinterpret_cast<const std::uint8_t*>(v.data.data()) - file) - 12;
      const auto a = std::lower_bound(arrays.begin(), arrays.end(), words,
                                      [](const CompressedArray& x, std::size_t at) { return x.words < at; });
      if (a == arrays.end() || a->words != words) continue;  // read from the file when asked
      v.damage = a->damage;
      if (v.damage.empty()) v.inflated = std::shared_ptr<const char[]>(copy, reinterpret_cast<const char*>(copy.get() + a->copied));
    }
    TakeInflated(r.children, file, arrays, copy);
  }
}

/// Inflates a binary file's compressed arrays, which the walk checked only against their counts
/// and the file's budget, into the copy assimp reads; the first damaged array of a record not kept
/// is the file's damage, in file order with the arrays the walk found damaged.
void InflateArrays(std::span<const std::uint8_t> file, BinaryReader& reader, Document& doc, std::uint64_t mostCopied) {
  InflatedCopy copy = Inflate(file, reader.arrays, reader.records, reader.Wide(), mostCopied);
  if (!copy.bytes) return;
  TakeInflated(doc.top, file.data(), reader.arrays, copy.bytes);
  const std::size_t before = std::min(reader.damagedAfter, reader.arrays.size());
  for (std::size_t i = 0; i < before; ++i) {
    const CompressedArray& a = reader.arrays[i];
    if (!a.kept && !a.damage.empty()) {
      doc.damage = a.owner + ": the array " + a.damage;
      break;
    }
  }
  if (copy.whole && reader.asWritten) {
    doc.inflated = std::span<const std::uint8_t>(copy.bytes.get(), copy.size);
    doc.inflatedOwner = std::move(copy.bytes);
  }
}

}  // namespace

std::optional<double> Value::Number() const {
  if (kind == Integer) return static_cast<double>(integer);
  if (kind == Real) return real;
  return std::nullopt;
}

const Record* Record::Child(std::string_view childName) const {
  for (const Record& c : children) {
    if (c.name == childName) return &c;
  }
  return nullptr;
}

bool IsBinary(std::span<const std::uint8_t> file) {
  return file.size() >= kBinaryStart && Text(file).substr(0, kBinaryMagic.size()) == kBinaryMagic;
}

Result<Document> ReadRecords(std::span<const std::uint8_t> file, const Keep& keep, std::uint64_t mostCopied) {
  Document doc;
  doc.binary = IsBinary(file);
  if (!doc.binary) {
    if (base::Status st = AsciiReader(Text(file), keep, doc).Read(); !st) return st.error();
    return doc;
  }
  BinaryReader reader(file, keep, doc);
  if (base::Status st = reader.Read(); !st) return st.error();
  InflateArrays(file, reader, doc, mostCopied);
  return doc;
}

Result<std::vector<double>> Numbers(const Value& array) { return Elements<double>(array); }

Result<std::optional<Decrease>> FirstDecrease(const Value& array) {
  const auto inOrder = [](const std::vector<long long>& all) -> std::optional<Decrease> {
    for (std::size_t k = 1; k < all.size(); ++k) {
      if (all[k] < all[k - 1]) return Decrease{k, all[k - 1], all[k]};
    }
    return std::nullopt;
  };
  if (array.kind != Value::Array || !array.damage.empty() || array.element == 'a') {
    auto all = Integers(array);
    if (!all) return all.error();
    return inOrder(*all);
  }
  std::string scratch;
  auto bytes = RawBytes(array, scratch);
  if (!bytes) return bytes.error();
  // Each element as Integers converts it, compared with the one before.
  const auto scan = [&]<class E>(E) -> std::optional<Decrease> {
    long long previous = 0;
    for (std::uint64_t i = 0; i < array.count; ++i) {
      E x;
      std::memcpy(&x, bytes->data() + sizeof(E) * i, sizeof(E));
      const auto v = static_cast<long long>(x);
      if (i > 0 && v < previous) return Decrease{static_cast<std::size_t>(i), previous, v};
      previous = v;
    }
    return std::nullopt;
  };
  switch (array.element) {
    case 'd': return scan(double{});
    case 'f': return scan(float{});
    case 'l': return scan(std::int64_t{});
    case 'i': return scan(std::int32_t{});
    default: return scan(static_cast<unsigned char>(0));
  }
}

base::Status CheckNumbers(const Value& array) {
  if (array.kind != Value::Array || !array.damage.empty() || array.element == 'a') {
    auto all = Numbers(array);
    if (!all) return all.error();
    return {};
  }
  std::string scratch;
  if (auto bytes = RawBytes(array, scratch); !bytes) return bytes.error();
  return {};
}

Result<std::vector<long long>> Integers(const Value& array) { return Elements<long long>(array); }

std::string_view ObjectName(std::string_view raw, bool binary) {
  if (binary) return raw.substr(0, raw.find(std::string_view("\0\1", 2)));
  const std::size_t colons = raw.find("::");
  return colons == std::string_view::npos ? raw : raw.substr(colons + 2);
}

}  // namespace assimp::fbx
