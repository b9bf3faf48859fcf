// The facts read from the file's bytes besides assimp: FBX take spans (binary records of both
// header widths, ASCII blocks) and field-of-view animation, on whole and on cut-short files.
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"
#include "AssimpTestSupport.h"
#include "formats/assimp/FileFacts.h"

namespace assimptest {
namespace {

using assimp::FbxTake;

constexpr long long kFrame = 1924423250;  // at 24 fps

// ---- a binary FBX writer for the tests, independent of the reader ----

using Property = std::variant<std::string, long long, std::vector<double>>;

struct Record {
  std::string name;
  std::vector<Property> properties;
  std::vector<Record> children;
};

void AppendBytes(std::vector<std::uint8_t>& out, const void* data, std::size_t size) {
  const std::size_t at = out.size();
  out.resize(at + size);
  if (size > 0) std::memcpy(out.data() + at, data, size);
}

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
  const auto parsed = assimp::ReadFbxTakes(Bytes(tricky));
  ASSERT_EQ(parsed.size(), 1u);
  EXPECT_EQ(parsed[0].name, "Real");
  EXPECT_EQ(parsed[0].localStart, 42);
}

TEST(FbxTakes, CutShortBlendersFileNeverReadsPastItsEnd) {
  const std::vector<std::uint8_t> whole = ReadBytes(Fixture("scene.fbx"));
  for (std::size_t n = 0; n < whole.size(); n += 53) {
    const std::vector<std::uint8_t> prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    for (const FbxTake& t : assimp::ReadFbxTakes(prefix)) EXPECT_EQ(t.name, "Scene") << n;
  }
}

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
