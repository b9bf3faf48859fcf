#include "formats/assimp/FbxRecords.h"

#include <type_traits>
#include <limits>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstring>
#include <system_error>
#include <thread>

#include "runtime/scene/WorkerPool.h"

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

/// The bytes `data` inflates to, counted through a small window and given up past `limit`.
std::uint64_t InflatedSize(std::string_view data, std::uint64_t limit) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return 0;
  std::array<unsigned char, 1 << 16> window;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  std::uint64_t total = 0;
  int status = Z_OK;
  while (status == Z_OK && total <= limit) {
    z.next_out = window.data();
    z.avail_out = static_cast<uInt>(window.size());
    status = inflate(&z, Z_NO_FLUSH);
    total += window.size() - z.avail_out;
    if (status == Z_BUF_ERROR && z.avail_in == 0) break;  // cut short
  }
  inflateEnd(&z);
  return status == Z_STREAM_END ? total : limit + 1;
}

/// Why a compressed array that inflates to `inflated` bytes does not hold its count (more than the
/// count's size: it holds more or is damaged), or empty.
std::string InflationDamage(const Value& v, std::uint64_t inflated) {
  const std::uint64_t expected = v.count * ElementSize(v.element);
  if (inflated == expected) return {};
  return "states " + std::to_string(v.count) + " values (" + std::to_string(expected) + " bytes) but its compressed data " +
         (inflated > expected ? std::string("holds more or is damaged") : "inflates to " + std::to_string(inflated) + " bytes");
}

/// Why a binary array's bytes do not hold its count, or empty; inflate false checks a compressed
/// array only against what deflate can make of its size.
std::string BinaryArrayDamage(const Value& v, std::uint32_t encoding, bool inflate) {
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
  if (!inflate) return {};
  return InflationDamage(v, InflatedSize(v.data, expected));
}

/// Inflates a compressed array that is sound so far into v.inflated, once, for a record that is
/// kept (its elements are read later); why its data does not hold its count, or empty. The same
/// verdict as counting through a window: the bytes must be a whole stream of exactly the count's
/// size. Touches v alone, so that arrays can be inflated on several threads.
std::string InflateHeld(Value& v) {
  const std::uint64_t expected = v.count * ElementSize(v.element);
  auto bytes = std::make_shared_for_overwrite<char[]>(static_cast<std::size_t>(expected));
  uLongf size = static_cast<uLongf>(expected);
  const int status = uncompress(reinterpret_cast<Bytef*>(bytes.get()), &size,
                                reinterpret_cast<const Bytef*>(v.data.data()), static_cast<uLong>(v.data.size()));
  const std::uint64_t inflated = status == Z_OK ? size : expected + 1;
  if (inflated == expected) v.inflated = std::move(bytes);
  return InflationDamage(v, inflated);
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
    while (pos <= limit && limit - pos >= header) {
      const std::uint64_t end = Word(pos), propertyBytes = Word(pos + (wide ? 16 : 8));
      const std::size_t nameLength = file[pos + header - 1];
      if (end <= pos || end > limit) break;  // the null record closing the list, or one that does not fit
      const std::size_t properties = pos + header + nameLength;
      if (properties > end || propertyBytes > end - properties) break;
      const std::size_t propertiesEnd = properties + static_cast<std::size_t>(propertyBytes);
      path.push_back(Text(file).substr(pos + header, nameLength));
      const bool kept = keep(path);
      Record record;
      record.name = path.back();
      // An object's values are read even when it is not kept, for its name in messages.
      const bool named = kept || (path.size() == 2 && path[0] == "Objects");
      Values(properties, propertiesEnd, named ? &record.values : nullptr, kept);
      labels.push_back(Label(path, record.values, true));
      if (!kept) record.values.clear();
      std::vector<Record>& children = kept ? record.children : sink;
      if (base::Status st = List(propertiesEnd, static_cast<std::size_t>(end), depth + 1, children); !st) return st;
      if (kept) sink.push_back(std::move(record));
      path.pop_back();
      labels.pop_back();
      pos = static_cast<std::size_t>(end);
    }
    return {};
  }

  /// The values from pos to end; into out when the record is kept (or named). Stops at one that
  /// does not fit.
  void Values(std::size_t pos, std::size_t end, std::vector<Value>* out, bool kept) {
    while (pos < end) {
      const char type = static_cast<char>(file[pos++]);
      Value v;
      std::size_t size = 0;
      switch (type) {
        case 'C': size = 1; break;
        case 'Y': size = 2; break;
        case 'I': case 'F': size = 4; break;
        case 'D': case 'L': size = 8; break;
        case 'S': case 'R':
          if (end - pos < 4) return;
          size = 4 + Uint32(pos);
          break;
        case 'f': case 'd': case 'l': case 'i': case 'b':
          if (end - pos < 12) return;
          size = 12 + Uint32(pos + 8);
          break;
        default: return;
      }
      if (size > end - pos) return;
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
          v.damage = BinaryArrayDamage(v, encoding, false);
          if (v.compressed && v.damage.empty()) inflated += v.count * ElementSize(v.element);
          if (inflated > budget) {
            if (overBudget.empty()) {
              overBudget = "the file's compressed arrays inflate to more than " + std::to_string(budget) + " bytes (" +
                           std::to_string(kMaxInflationOfFile) + " times its " + std::to_string(file.size()) +
                           " bytes), which no scene's geometry compresses to";
            }
            return;
          }
          // A kept record's compressed arrays are inflated once the walk is done (InflateKept).
          if (v.damage.empty() && !(kept && v.compressed)) v.damage = BinaryArrayDamage(v, encoding, true);
          if (!v.damage.empty() && !kept && doc.damage.empty()) {
            labels.emplace_back(path.back());
            doc.damage = PathText(labels) + ": the array " + v.damage;
            labels.pop_back();
          }
        }
      }
      if (out) out->push_back(std::move(v));
      pos += size;
    }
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

void CollectPending(std::vector<Record>& records, std::vector<Value*>& pending, std::uint64_t& bytes) {
  for (Record& r : records) {
    for (Value& v : r.values) {
      if (v.kind == Value::Array && v.compressed && v.damage.empty() && !v.inflated) {
        pending.push_back(&v);
        bytes += v.count * ElementSize(v.element);
      }
    }
    CollectPending(r.children, pending, bytes);
  }
}

/// Inflates the compressed arrays of a binary file's kept records, which the walk checked only
/// against their counts and the file's budget. Each is independent of the others, so that a file
/// of large arrays (a long animation's curves) spreads them over the processors; a few small
/// ones stay on the calling thread. Threads of their own, not the host's pool: this runs in a
/// forked child, where the pool's threads do not exist.
void InflateKept(Document& doc) {
  constexpr std::uint64_t kBytesForThreads = 1 << 20;
  constexpr int kMostThreads = 8;
  std::vector<Value*> pending;
  std::uint64_t bytes = 0;
  CollectPending(doc.top, pending, bytes);
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < pending.size(); i = next++) pending[i]->damage = InflateHeld(*pending[i]);
  };
  const int threads = bytes < kBytesForThreads ? 1
                      : std::min({runtime::UsableProcessors(), kMostThreads, static_cast<int>(pending.size())});
  std::vector<std::thread> others;
  for (int t = 1; t < threads; ++t) {
    try {
      others.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer threads; the calling one takes what is left
    }
  }
  work();
  for (std::thread& t : others) t.join();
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

Result<Document> ReadRecords(std::span<const std::uint8_t> file, const Keep& keep) {
  Document doc;
  doc.binary = IsBinary(file);
  base::Status st = doc.binary ? BinaryReader(file, keep, doc).Read() : AsciiReader(Text(file), keep, doc).Read();
  if (!st) return st.error();
  if (doc.binary) InflateKept(doc);
  return doc;
}

Result<std::vector<double>> Numbers(const Value& array) { return Elements<double>(array); }

Result<std::vector<long long>> Integers(const Value& array) { return Elements<long long>(array); }

std::string_view ObjectName(std::string_view raw, bool binary) {
  if (binary) return raw.substr(0, raw.find(std::string_view("\0\1", 2)));
  const std::size_t colons = raw.find("::");
  return colons == std::string_view::npos ? raw : raw.substr(colons + 2);
}

}  // namespace assimp::fbx
