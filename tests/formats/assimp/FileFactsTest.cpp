// The facts read from the file's bytes besides assimp: FBX take spans (binary records of both
// header widths, ASCII blocks) and field-of-view animation, on whole and on cut-short files.
#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"
#include <zlib.h>

#include "AssimpTestSupport.h"
#include "formats/assimp/FbxRecords.h"
#include "formats/assimp/FileFacts.h"

namespace assimptest {
namespace {

using assimp::FbxTake;

// Checks ReadFbxTakes and the two field-of-view readers on built and fixture bytes. P and Stack
// make record trees, BinaryFbx has Encode serialise them in either header width, and
// ExpectTwoTakes checks what the reader finds in the result. The other tests use fixture files, an
// ASCII text and cut-off prefixes. Times are multiples of kFrame: 24 of them make 46186158000, the
// stop expected of the ASCII fixture, and such products need its 64-bit type.
constexpr long long kFrame = 1924423250;  // at 24 fps

// ---- a binary FBX writer for the tests, independent of the reader ----

/// An array as written, whatever its count says: for arrays that lie.
struct RawArray {
  std::uint32_t count = 0;
  std::uint32_t encoding = 0;  ///< 1: zlib
  std::string bytes;
};

using Property = std::variant<std::string, long long, std::vector<double>, RawArray>;

struct Record {
  std::string name;
  std::vector<Property> properties;
  std::vector<Record> children;
};

// The old size is taken before the resize, since it is where the new bytes go. The data must not
// lie inside out, because growing may move the buffer.
void AppendBytes(std::vector<std::uint8_t>& out, const void* data, std::size_t size) {
  const std::size_t at = out.size();
  out.resize(at + size);
  if (size > 0) std::memcpy(out.data() + at, data, size);
}

// Writes the value as it lies in memory, so the argument's type sets the field's width. That is
// why callers cast sizes to 32 bits first.
template <class T>
void Append(std::vector<std::uint8_t>& out, T v) {
  AppendBytes(out, &v, sizeof v);
}

void Encode(std::vector<std::uint8_t>& out, const Record& r, bool wide) {
  const std::size_t start = out.size();
  const std::size_t header = wide ? 25 : 13;
  out.resize(out.size() + header);
  out[start + header - 1] = static_cast<std::uint8_t>(r.name.size());
  AppendBytes(out, r.name.data(), r.name.size());
  const std::size_t propertiesStart = out.size();
  for (const Property& p : r.properties) {
    if (const auto* s = std::get_if<std::string>(&p)) {
      out.push_back('S');
      Append(out, static_cast<std::uint32_t>(s->size()));
      AppendBytes(out, s->data(), s->size());
    } else if (const auto* l = std::get_if<long long>(&p)) {
      out.push_back('L');
      Append(out, static_cast<std::int64_t>(*l));
    } else if (const auto* raw = std::get_if<RawArray>(&p)) {
      out.push_back('d');
      Append(out, raw->count);
      Append(out, raw->encoding);
      Append(out, static_cast<std::uint32_t>(raw->bytes.size()));
      AppendBytes(out, raw->bytes.data(), raw->bytes.size());
    } else {
      const auto& a = std::get<std::vector<double>>(p);
      out.push_back('d');
      Append(out, static_cast<std::uint32_t>(a.size()));
      Append(out, std::uint32_t{0});
      Append(out, static_cast<std::uint32_t>(a.size() * 8));
      for (double d : a) Append(out, d);
    }
  }
  const std::size_t propertyBytes = out.size() - propertiesStart;
  for (const Record& c : r.children) Encode(out, c, wide);
  if (!r.children.empty()) out.resize(out.size() + header);  // the null record closing the list
  const auto put = [&](std::size_t at, std::uint64_t v) {
    if (wide) std::memcpy(&out[at], &v, 8);
    else {
      const auto v32 = static_cast<std::uint32_t>(v);
      std::memcpy(&out[at], &v32, 4);
    }
  };
  const std::size_t word = wide ? 8 : 4;
  put(start, out.size());
  put(start + word, r.properties.size());
  put(start + 2 * word, propertyBytes);
}

std::vector<std::uint8_t> BinaryFbx(const std::vector<Record>& top, std::uint32_t version) {
  std::vector<std::uint8_t> out;
  const char magic[] = "Kaydara FBX Binary  ";
  // Twenty characters without the literal's own terminator; with the three bytes and the version
  // below, the first record starts at offset 27.
  AppendBytes(out, magic, 20);
  out.push_back(0);
  out.push_back(0x1a);
  out.push_back(0);
  Append(out, version);
  for (const Record& r : top) Encode(out, r, version >= 7500);
  out.resize(out.size() + (version >= 7500 ? 25 : 13));
  return out;
}

Record P(const std::string& name, long long time) { return {"P", {name, std::string("KTime"), std::string("Time"), std::string(""), time}, {}}; }

// The name and its class are joined by a zero and a one byte, so the literal needs its explicit
// length of 11; without it the string would end at the zero. The array property is there for the
// reader to step over.
Record Stack(const std::string& name, std::vector<Record> properties) {
  return {"AnimationStack",
          {7LL, name + std::string("\0\1AnimStack", 11), std::string(""), std::vector<double>{1.0, 2.0}},
          {Record{"Properties70", {}, std::move(properties)}}};
}

std::vector<std::uint8_t> TwoTakes(std::uint32_t version) {
  // A template's LocalStart outside Objects must not count.
  const Record definitions{"Definitions", {}, {Record{"ObjectType", {std::string("AnimationStack")}, {P("LocalStart", 99)}}}};
  const Record objects{"Objects", {},
                       {Record{"Model", {1LL, std::string("Cam\0\1Model", 10), std::string("Camera")}, {}},
                        Stack("Take 1", {P("LocalStart", 5 * kFrame), P("LocalStop", 40 * kFrame)}),
                        Stack("Other", {})}};
  return BinaryFbx({definitions, objects}, version);
}

void ExpectTwoTakes(const std::vector<FbxTake>& takes) {
  ASSERT_EQ(takes.size(), 2u);
  EXPECT_EQ(takes[0].name, "Take 1");
  EXPECT_EQ(takes[0].localStart, 5 * kFrame);
  EXPECT_EQ(takes[0].localStop, 40 * kFrame);
  EXPECT_EQ(takes[1].name, "Other");
  // A take that states no span must give empty values, not 0, which would be a valid time.
  EXPECT_FALSE(takes[1].localStart.has_value());
  EXPECT_FALSE(takes[1].localStop.has_value());
}

class BinaryTakes : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(BinaryTakes, AreReadFromTheObjectsRecords) { ExpectTwoTakes(assimp::ReadFbxTakes(TwoTakes(GetParam()))); }

// Every prefix: the walk stops at the first record that does not fit, and never reads past the end
// (the sanitizers watch that).
TEST_P(BinaryTakes, CutShortGiveWhatFitsAndNoMore) {
  const std::vector<std::uint8_t> whole = TwoTakes(GetParam());
  for (std::size_t n = 0; n < whole.size(); ++n) {
    // A copy of exactly n bytes puts the end of the allocation at the cut, where a read beyond it
    // can be noticed; a view into whole would hide it.
    const std::vector<std::uint8_t> prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    const auto takes = assimp::ReadFbxTakes(prefix);
    EXPECT_LE(takes.size(), 2u) << n;
  }
}

INSTANTIATE_TEST_SUITE_P(HeaderWidths, BinaryTakes, ::testing::Values(7400u, 7500u));

TEST(FbxTakes, BlendersBinaryFileStartsAtFrameOne) {
  const auto takes = assimp::ReadFbxTakes(ReadBytes(Fixture("scene.fbx")));
  ASSERT_EQ(takes.size(), 1u);
  EXPECT_EQ(takes[0].name, "Scene");
  EXPECT_EQ(takes[0].localStart, 1 * kFrame);
  EXPECT_EQ(takes[0].localStop, 120 * kFrame);
}

TEST(FbxTakes, AsciiBlocksAreReadWithTheirStrings) {
  const auto takes = assimp::ReadFbxTakes(ReadBytes(Fixture("pivot-prerotation.fbx")));
  ASSERT_EQ(takes.size(), 1u);
  EXPECT_EQ(takes[0].name, "Take");
  EXPECT_EQ(takes[0].localStart, 0);
  EXPECT_EQ(takes[0].localStop, 46186158000LL);

  // Braces and keys inside strings or comments are not structure.
  const std::string tricky = "; Objects: { AnimationStack: 1, \"AnimStack::Fake\", \"\" {\n"
                             "Objects:  {\n"
                             "\tModel: 1, \"Model::{ AnimationStack: }\", \"Null\" {\n\t}\n"
                             "\tAnimationStack: 2, \"AnimStack::Real\", \"\" {\n"
                             "\t\tProperties70:  {\n"
                             "\t\t\tP: \"LocalStart\", \"KTime\", \"Time\", \"\",42\n"
                             "\t\t}\n\t}\n}\n";
  // Taking the comment line as structure would find "Fake", and counting the brace inside the
  // model's name would upset the nesting before "Real".
  const auto parsed = assimp::ReadFbxTakes(Bytes(tricky));
  ASSERT_EQ(parsed.size(), 1u);
  EXPECT_EQ(parsed[0].name, "Real");
  EXPECT_EQ(parsed[0].localStart, 42);
}

TEST(FbxTakes, CutShortBlendersFileNeverReadsPastItsEnd) {
  const std::vector<std::uint8_t> whole = ReadBytes(Fixture("scene.fbx"));
  // A step of 53 is odd, so the cuts fall at each position within an 8-byte word in turn. A prefix
  // may yield no take, but not one with a shortened name.
  for (std::size_t n = 0; n < whole.size(); n += 53) {
    const std::vector<std::uint8_t> prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    for (const FbxTake& t : assimp::ReadFbxTakes(prefix)) EXPECT_EQ(t.name, "Scene") << n;
  }
}

// ---- arrays whose data does not hold their count, and curves that cannot play ----

std::string Doubles(std::size_t n) { return std::string(n * 8, '\0'); }

std::string Deflated(const std::string& bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                     static_cast<uLong>(bytes.size())),
            Z_OK);
  out.resize(size);
  return out;
}

/// A binary file whose ground mesh holds `vertices`.
std::vector<std::uint8_t> GroundWith(const RawArray& vertices) {
  const Record objects{"Objects", {},
                       {Record{"Geometry", {3LL, std::string("Ground\0\1Geometry", 16), std::string("Mesh")},
                               {Record{"Vertices", {vertices}, {}}}}}};
  return BinaryFbx({objects}, 7400);
}

struct ArrayCase {
  const char* name;
  RawArray vertices;
  const char* error;  ///< "" for a sound array
};

void PrintTo(const ArrayCase& c, std::ostream* os) { *os << c.name; }

class DamagedArray : public ::testing::TestWithParam<ArrayCase> {};

// Found before anything is inflated or handed to assimp, with the record it is in.
TEST_P(DamagedArray, IsRefusedNamingItsRecord) {
  const auto facts = assimp::ReadFbxFacts(GroundWith(GetParam().vertices));
  if (*GetParam().error == '\0') {
    EXPECT_TRUE(facts.ok()) << facts.error();
  } else {
    ASSERT_FALSE(facts.ok());
    EXPECT_EQ(facts.error().message, GetParam().error);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedArray,
    ::testing::Values(
        ArrayCase{"Sound", {3, 0, Doubles(3)}, ""},
        ArrayCase{"SoundCompressed", {300, 1, Deflated(Doubles(300))}, ""},
        ArrayCase{"CountAboveItsBytes", {4, 0, Doubles(3)},
                  "Objects > Geometry 'Ground' > Vertices: the array states 4 values (32 bytes) but holds 24 bytes"},
        // A zlib bomb: a billion doubles claimed from a few bytes; deflate gives at most 1032 to 1.
        ArrayCase{"CountNoDeflateCanHold", {1000000000, 1, Deflated(Doubles(10))},
                  "Objects > Geometry 'Ground' > Vertices: the array states 1000000000 values (8000000000 bytes), more "
                  "than its 12 compressed bytes can hold"},
        ArrayCase{"InflatesShort", {200, 1, Deflated(Doubles(100))},
                  "Objects > Geometry 'Ground' > Vertices: the array states 200 values (1600 bytes) but its compressed "
                  "data inflates to 800 bytes"},
        ArrayCase{"InflatesLong", {50, 1, Deflated(Doubles(100))},
                  "Objects > Geometry 'Ground' > Vertices: the array states 50 values (400 bytes) but its compressed "
                  "data holds more or is damaged"},
        ArrayCase{"NotZlib", {3, 1, std::string("not zlib")},
                  "Objects > Geometry 'Ground' > Vertices: the array states 3 values (24 bytes) but its compressed data "
                  "holds more or is damaged"}),
    [](const auto& info) { return std::string(info.param.name); });

// Arrays found damaged on the walk and arrays found damaged inflating after it: the file is refused
// for the first of them in the file, whichever way it was found.
TEST(DamagedArrays, TheFirstInTheFileIsNamed) {
  const RawArray inflatesShort{200, 1, Deflated(Doubles(100))}, countLies{4, 0, Doubles(3)};
  const auto twoGrounds = [](const RawArray& first, const RawArray& second) {
    const auto ground = [](const char* name, long long id, const RawArray& vertices) {
      return Record{"Geometry", {id, std::string(name) + std::string("\0\1Geometry", 10), std::string("Mesh")},
                    {Record{"Vertices", {vertices}, {}}}};
    };
    return BinaryFbx({Record{"Objects", {}, {ground("A", 3, first), ground("B", 4, second)}}}, 7400);
  };
  const auto inflatedFirst = assimp::ReadFbxFacts(twoGrounds(inflatesShort, countLies));
  ASSERT_FALSE(inflatedFirst.ok());
  EXPECT_EQ(inflatedFirst.error().message, "Objects > Geometry 'A' > Vertices: the array states 200 values (1600 bytes) "
                                           "but its compressed data inflates to 800 bytes");
  const auto walkedFirst = assimp::ReadFbxFacts(twoGrounds(countLies, inflatesShort));
  ASSERT_FALSE(walkedFirst.ok());
  EXPECT_EQ(walkedFirst.error().message,
            "Objects > Geometry 'A' > Vertices: the array states 4 values (32 bytes) but holds 24 bytes");
}

// Each honest, together a bomb: 40 arrays of a million zero doubles (8 MB each from 8 KB) would
// have assimp allocate 320 MB for a file of 300 KB. Refused before any of them is inflated.
TEST(DamagedArrays, ThatTogetherInflateFarBeyondTheFileAreRefused) {
  const RawArray zeros{1000000, 1, Deflated(Doubles(1000000))};
  Record objects{"Objects", {}, {}};
  for (long long i = 0; i < 40; ++i) {
    objects.children.push_back(Record{"Geometry", {10 + i, std::string("G\0\1Geometry", 11), std::string("Mesh")},
                                      {Record{"Vertices", {zeros}, {}}}});
  }
  const auto file = BinaryFbx({objects}, 7400);
  const auto facts = assimp::ReadFbxFacts(file);
  ASSERT_FALSE(facts.ok());
  EXPECT_EQ(facts.error().message, "the file's compressed arrays inflate to more than 268435456 bytes (64 times its " +
                                       std::to_string(file.size()) + " bytes), which no scene's geometry compresses to");
}

/// The doubles 0, 0.5, 1, ... as an array's bytes.
std::string CountingDoubles(std::size_t n) {
  std::string bytes(n * 8, '\0');
  for (std::size_t i = 0; i < n; ++i) {
    const double d = 0.5 * static_cast<double>(i);
    std::memcpy(bytes.data() + 8 * i, &d, 8);
  }
  return bytes;
}

class KeptCompressedArray : public ::testing::TestWithParam<ArrayCase> {};

// A kept record's compressed arrays are inflated once, after the walk (on several threads when
// they are large): the same verdicts as an array that is only measured, and the same elements.
TEST_P(KeptCompressedArray, IsJudgedAndReadAsOneThatIsMeasured) {
  constexpr std::size_t kLarge = 200000;  // 1.6 MB inflated: enough for the threads
  const Record curve{"AnimationCurve", {3003LL, std::string("\0\1AnimCurve", 11), std::string("")},
                     {Record{"KeyValueFloat", {GetParam().vertices}, {}},
                      Record{"KeyTime", {RawArray{kLarge, 1, Deflated(CountingDoubles(kLarge))}}, {}}}};
  const auto file = BinaryFbx({Record{"Objects", {}, {curve}}}, 7400);
  const auto doc = assimp::fbx::ReadRecords(file, [](std::span<const std::string_view>) { return true; });
  ASSERT_TRUE(doc.ok()) << doc.error();
  ASSERT_EQ(doc->top.size(), 1u);
  const assimp::fbx::Record* kept = doc->top[0].Child("AnimationCurve");
  ASSERT_NE(kept, nullptr);
  const auto values = assimp::fbx::Numbers(kept->Child("KeyValueFloat")->values.at(0));
  const std::string error = GetParam().error;
  if (error.empty()) {
    ASSERT_TRUE(values.ok()) << values.error();
    EXPECT_EQ(values->size(), GetParam().vertices.count);
  } else {
    ASSERT_FALSE(values.ok());
    EXPECT_EQ(values.error().message, error);  // the record is named by the array's user
  }
  const auto times = assimp::fbx::Numbers(kept->Child("KeyTime")->values.at(0));
  ASSERT_TRUE(times.ok()) << times.error();
  ASSERT_EQ(times->size(), kLarge);
  for (std::size_t i = 0; i < kLarge; i += 997) ASSERT_EQ((*times)[i], 0.5 * static_cast<double>(i)) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeptCompressedArray,
    ::testing::Values(
        ArrayCase{"SoundCompressed", {300, 1, Deflated(Doubles(300))}, ""},
        ArrayCase{"InflatesShort", {200, 1, Deflated(Doubles(100))},
                  "the array states 200 values (1600 bytes) but its compressed data inflates to 800 bytes"},
        ArrayCase{"InflatesLong", {50, 1, Deflated(Doubles(100))},
                  "the array states 50 values (400 bytes) but its compressed data holds more or is damaged"},
        ArrayCase{"NotZlib", {3, 1, std::string("not zlib")},
                  "the array states 3 values (24 bytes) but its compressed data holds more or is damaged"},
        ArrayCase{"CutShort", {300, 1, Deflated(Doubles(300)).substr(0, 6)},
                  "the array states 300 values (2400 bytes) but its compressed data holds more or is damaged"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the copy of a binary file that assimp reads, its compressed arrays inflated ----

/// A file of both kinds of record (kept and not) whose arrays are compressed, or stored as they
/// inflate.
std::vector<std::uint8_t> ArraysFile(std::uint32_t version, bool compressed) {
  const auto array = [&](const std::string& bytes, std::uint32_t count) {
    return compressed ? RawArray{count, 1, Deflated(bytes)} : RawArray{count, 0, bytes};
  };
  const Record curve{"AnimationCurve", {3003LL, std::string("\0\1AnimCurve", 11), std::string("")},
                     {Record{"KeyTime", {array(CountingDoubles(300000), 300000)}, {}},
                      Record{"KeyValueFloat", {array(CountingDoubles(300000), 300000)}, {}},
                      Record{"KeyAttrFlags", {array(Doubles(1), 1)}, {}}}};
  const Record ground{"Geometry", {3LL, std::string("Ground\0\1Geometry", 16), std::string("Mesh")},
                      {Record{"Vertices", {array(CountingDoubles(5000), 5000), std::string("after")}, {}},
                       Record{"Edges", {std::vector<double>{1.0, 2.0}}, {}}}};
  return BinaryFbx({Record{"Creator", {std::string("test")}, {}}, Record{"Objects", {}, {ground, curve}}}, version);
}

bool KeepAll(std::span<const std::string_view>) { return true; }

class InflatedCopy : public ::testing::TestWithParam<std::uint32_t> {};

// Byte for byte the file a writer makes with the same arrays stored uncompressed: every record's
// offsets and lengths moved with the arrays, of both header widths.
TEST_P(InflatedCopy, IsTheFileWithItsArraysStoredInflated) {
  const auto doc = assimp::fbx::ReadRecords(ArraysFile(GetParam(), true), &KeepAll);
  ASSERT_TRUE(doc.ok()) << doc.error();
  const std::vector<std::uint8_t> expected = ArraysFile(GetParam(), false);
  ASSERT_EQ(doc->inflated.size(), expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), doc->inflated.begin()));
  // A file without compressed arrays goes to assimp as it is.
  const auto plain = assimp::fbx::ReadRecords(expected, &KeepAll);
  ASSERT_TRUE(plain.ok()) << plain.error();
  EXPECT_TRUE(plain->inflated.empty());
}

INSTANTIATE_TEST_SUITE_P(Versions, InflatedCopy, ::testing::Values(7400u, 7500u),
                         [](const auto& info) { return "Version" + std::to_string(info.param); });

struct UncopiedCase {
  const char* name;
  void (*change)(std::vector<std::uint8_t>& file);
};

void PrintTo(const UncopiedCase& c, std::ostream* os) { *os << c.name; }

class UncopiedFile : public ::testing::TestWithParam<UncopiedCase> {};

// Where records are not laid out as a writer lays them out, assimp might read the bytes otherwise
// than the walk does, and where an array is damaged it must meet it as the file has it: assimp
// reads the file itself. The kept arrays that are sound are still read.
TEST_P(UncopiedFile, GoesToAssimpAsItIs) {
  std::vector<std::uint8_t> file = ArraysFile(7400, true);
  GetParam().change(file);
  const auto doc = assimp::fbx::ReadRecords(file, &KeepAll);
  ASSERT_TRUE(doc.ok()) << doc.error();
  EXPECT_TRUE(doc->inflated.empty());
  ASSERT_EQ(doc->top.size(), 2u);
  const assimp::fbx::Record* curve = doc->top[1].Child("AnimationCurve");
  ASSERT_NE(curve, nullptr);
  const auto times = assimp::fbx::Numbers(curve->Child("KeyTime")->values.at(0));
  ASSERT_TRUE(times.ok()) << times.error();
  EXPECT_EQ(times->size(), 300000u);
}

/// The offset of a record's first word, found by its name.
std::size_t RecordAt(const std::vector<std::uint8_t>& file, const std::string& name) {
  const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
  return text.find(std::string(1, static_cast<char>(name.size())) + name) - 12;
}

INSTANTIATE_TEST_SUITE_P(
    Table, UncopiedFile,
    ::testing::Values(
        // The Edges record states one value more than it holds.
        UncopiedCase{"ValuesMiscounted", [](std::vector<std::uint8_t>& f) { f[RecordAt(f, "Edges") + 4] = 2; }},
        // The Vertices' values said to end a byte before their last does.
        UncopiedCase{"BytesBeyondTheLastValue",
                     [](std::vector<std::uint8_t>& f) {
                       const std::size_t at = RecordAt(f, "Vertices");
                       std::uint32_t valueBytes = 0;
                       std::memcpy(&valueBytes, &f[at + 8], 4);
                       valueBytes -= 1;  // the last value's byte left outside them
                       std::memcpy(&f[at + 8], &valueBytes, 4);
                     }},
        // A kept array that inflates short: its reader refuses it, assimp meets it unchanged.
        UncopiedCase{"KeptArrayDamaged",
                     [](std::vector<std::uint8_t>& f) { f[RecordAt(f, "KeyAttrFlags") + 13 + 12 + 1] = 2; }}),
    [](const auto& info) { return std::string(info.param.name); });

// Arrays that inflate to more than the copy may hold: judged as in the copy, the kept ones read,
// the others only measured, and assimp reads the file itself.
TEST(UncopiedArrays, AreJudgedAsCopiedOnesAre) {
  // The error: what follows "the array ".
  const std::vector<ArrayCase> cases{
      {"Sound", {300, 1, Deflated(CountingDoubles(300))}, ""},
      {"InflatesShort", {200, 1, Deflated(Doubles(100))}, "states 200 values (1600 bytes) but its compressed data inflates to 800 bytes"},
      {"InflatesLong", {50, 1, Deflated(Doubles(100))}, "states 50 values (400 bytes) but its compressed data holds more or is damaged"},
      {"NotZlib", {3, 1, std::string("not zlib")}, "states 3 values (24 bytes) but its compressed data holds more or is damaged"}};
  for (const ArrayCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string damage = c.error;
    const auto file = GroundWith(c.vertices);
    const auto measured = assimp::fbx::ReadRecords(file, [](std::span<const std::string_view>) { return false; }, 0);
    ASSERT_TRUE(measured.ok()) << measured.error();
    EXPECT_EQ(measured->damage, damage.empty() ? "" : "Objects > Geometry 'Ground' > Vertices: the array " + damage);
    EXPECT_TRUE(measured->inflated.empty());
    const auto held = assimp::fbx::ReadRecords(file, &KeepAll, 0);
    ASSERT_TRUE(held.ok()) << held.error();
    EXPECT_TRUE(held->inflated.empty());
    const auto values = assimp::fbx::Numbers(held->top.at(0).Child("Geometry")->Child("Vertices")->values.at(0));
    if (damage.empty()) {
      ASSERT_TRUE(values.ok()) << values.error();
      ASSERT_EQ(values->size(), 300u);
      EXPECT_EQ(values->back(), 149.5);
    } else {
      ASSERT_FALSE(values.ok());
      EXPECT_EQ(values.error().message, "the array " + damage);
    }
  }
}

/// Cam's X translation as binary records, keyed at the given FBX times, compressed or not.
std::vector<std::uint8_t> BinaryTranslationCurve(const std::vector<double>& times, std::size_t values, bool compressed) {
  std::string timeBytes(times.size() * 8, '\0');
  std::memcpy(timeBytes.data(), times.data(), timeBytes.size());
  const auto array = [&](const std::string& bytes, std::size_t count) {
    const auto n = static_cast<std::uint32_t>(count);
    return compressed ? RawArray{n, 1, Deflated(bytes)} : RawArray{n, 0, bytes};
  };
  const Record objects{
      "Objects", {},
      {Record{"Model", {2000LL, std::string("Cam\0\1Model", 10), std::string("Camera")}, {}},
       Record{"AnimationStack", {3000LL, std::string("Take\0\1AnimStack", 15), std::string("")}, {}},
       Record{"AnimationLayer", {3001LL, std::string("Base\0\1AnimLayer", 15), std::string("")}, {}},
       Record{"AnimationCurveNode", {3002LL, std::string("T\0\1AnimCurveNode", 16), std::string("")}, {}},
       Record{"AnimationCurve", {3003LL, std::string("\0\1AnimCurve", 11), std::string("")},
              {Record{"KeyTime", {array(timeBytes, times.size())}, {}},
               Record{"KeyValueFloat", {array(CountingDoubles(values), values)}, {}}}}}};
  const auto c = [](std::string kind, long long from, long long to, std::string property) {
    Record r{"C", {std::move(kind), from, to}, {}};
    if (!property.empty()) r.properties.emplace_back(std::move(property));
    return r;
  };
  const Record connections{"Connections", {},
                           {c("OO", 3001, 3000, ""), c("OO", 3002, 3001, ""), c("OP", 3002, 2000, "Lcl Translation"),
                            c("OP", 3003, 3002, "d|X")}};
  return BinaryFbx({objects, connections}, 7400);
}

class BinaryCurveKeys : public ::testing::TestWithParam<bool> {};

// Checked where they lie, compressed or not: the same words as the ASCII curve's.
TEST_P(BinaryCurveKeys, ThatRunBackwardsOrMissAValueAreRefused) {
  const double second = 46186158000.0;
  const auto backwards = assimp::ReadFbxFacts(BinaryTranslationCurve({0.0, second, second / 2}, 3, GetParam()));
  ASSERT_FALSE(backwards.ok());
  EXPECT_EQ(backwards.error().message, "node 'Cam', track Lcl Translation d|X: key 2 at 0.500000 s comes before key 1 "
                                       "at 1.000000 s: the key times run backwards");
  const auto fewer = assimp::ReadFbxFacts(BinaryTranslationCurve({0.0, second}, 3, GetParam()));
  ASSERT_FALSE(fewer.ok());
  EXPECT_EQ(fewer.error().message, "node 'Cam', track Lcl Translation d|X: 2 key times but 3 key values");
  EXPECT_TRUE(assimp::ReadFbxFacts(BinaryTranslationCurve({0.0, second, second}, 3, GetParam())).ok());
}

INSTANTIATE_TEST_SUITE_P(Arrays, BinaryCurveKeys, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Compressed" : "Stored"); });

/// Cam's X translation keyed at the given FBX times and values (ASCII arrays with counts).
std::string TranslationCurve(const std::string& times, int timeCount, const std::string& values, int valueCount) {
  return AsciiFbx("", R"(	AnimationStack: 3000, "AnimStack::Take", "" {
	}
	AnimationLayer: 3001, "AnimLayer::Base", "" {
	}
	AnimationCurveNode: 3002, "AnimCurveNode::T", "" {
	}
	AnimationCurve: 3003, "AnimCurve::", "" {
		KeyTime: *)" + std::to_string(timeCount) + " {\n\t\t\ta: " + times + "\n\t\t}\n\t\tKeyValueFloat: *" +
                      std::to_string(valueCount) + " {\n\t\t\ta: " + values + "\n\t\t}\n\t}\n",
                  "\tC: \"OO\",3001,3000\n\tC: \"OO\",3002,3001\n\tC: \"OP\",3002,2000, \"Lcl Translation\"\n"
                  "\tC: \"OP\",3003,3002, \"d|X\"\n");
}

struct CurveCase {
  const char* name;
  std::string file;
  const char* error;
};

void PrintTo(const CurveCase& c, std::ostream* os) { *os << c.name; }

class DamagedCurve : public ::testing::TestWithParam<CurveCase> {};

// Never a still camera in silence: the file is refused with the node and the track.
TEST_P(DamagedCurve, IsRefusedNamingTheNodeAndTrack) {
  const auto facts = assimp::ReadFbxFacts(Bytes(GetParam().file));
  ASSERT_FALSE(facts.ok());
  EXPECT_EQ(facts.error().message, GetParam().error);
  const auto read = ReadBytesAs(Bytes(GetParam().file), assimp::FileKind::Fbx);
  ASSERT_FALSE(read.ok());
  EXPECT_NE(read.error().What().find(GetParam().error), std::string::npos) << read.error();
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedCurve,
    ::testing::Values(
        CurveCase{"TimesRunBackwards", TranslationCurve("0,46186158000,23093079000", 3, "0,1,2", 3),
                  "node 'Cam', track Lcl Translation d|X: key 2 at 0.500000 s comes before key 1 at 1.000000 s: the key "
                  "times run backwards"},
        CurveCase{"TimesCountLies", TranslationCurve("0,46186158000", 3, "0,1,2", 3),
                  "node 'Cam', track Lcl Translation d|X: its key times: the array states 3 values but holds 2"},
        CurveCase{"ValuesAndTimesDiffer", TranslationCurve("0,46186158000", 2, "0,1,2", 3),
                  "node 'Cam', track Lcl Translation d|X: 2 key times but 3 key values"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FovCase {
  const char* file;
  bool fbx;
  bool animated;
};

class FieldOfViewAnimation : public ::testing::TestWithParam<FovCase> {};

TEST_P(FieldOfViewAnimation, IsFoundWhereTheFileHasIt) {
  const auto bytes = ReadBytes(Fixture(GetParam().file));
  EXPECT_EQ(GetParam().fbx ? assimp::FbxAnimatesFieldOfView(bytes) : assimp::ColladaAnimatesFieldOfView(bytes),
            GetParam().animated);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FieldOfViewAnimation,
                         ::testing::Values(FovCase{"scene.fbx", true, true}, FovCase{"pivot-prerotation.fbx", true, false},
                                           FovCase{"scene.dae", false, true}, FovCase{"camera-only.dae", false, false}),
                         [](const ::testing::TestParamInfo<FovCase>& i) { return testsupport::TestName(i.param.file); });

} // namespace
} // namespace assimptest
