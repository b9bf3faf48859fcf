// The one parse of a scene's JSON and its serialization: the same document as the JSON library
// parses, whatever goes around it; nesting bounded; data URIs written back byte for byte; Base64
// both ways.
#include <gtest/gtest.h>

#include <random>

#include "GltfTestSupport.h"
#include "formats/gltf/Base64.h"
#include "formats/gltf/JsonText.h"

namespace gltftest {
namespace {

std::string Joined(std::span<const std::span<const std::uint8_t>> pieces) {
  std::string text;
  for (const auto& piece : pieces) text.append(reinterpret_cast<const char*>(piece.data()), piece.size());
  return text;
}

std::string LongDataUri(char fill, std::size_t size = 3000) { return "data:application/octet-stream;base64," + std::string(size, fill); }

/// An object of n keys in which every k-th key repeats the one before it.
std::string ManyKeys(int n, int k) {
  std::string text = "{\"extras\":{";
  for (int i = 0; i < n; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i % k == 0 && i > 0 ? i - 1 : i) + "\":" + std::to_string(i);
  return text + "}}";
}

TEST(JsonText, ParsesAsTheJsonLibraryDoes) {
  const std::string uri = LongDataUri('Q');
  const std::string texts[] = {
      R"({"asset":{"version":"2.0"}})",
      // Lifted where data URIs belong, and put back everywhere else.
      R"({"buffers":[{"uri":")" + uri + R"(","byteLength":3}],"images":[{"uri":")" + uri + R"("}]})",
      R"({"extras":{"a":[")" + uri + R"(",")" + uri + R"("],"b":")" + uri + R"("},"buffers":[{"uri":"x.bin"}]})",
      R"({"buffers":[{"uri":")" + uri + R"("},{"uri":")" + LongDataUri('R') + R"("}],"k":")" + uri + R"("})",
      // Too short, an escape, bytes beyond ASCII, a key that looks like one: parsed as usual.
      R"({"uri":"data:short","buffers":[{"uri":"data:)" + std::string(2000, 'x') + R"(\/y"}]})",
      R"({"buffers":[{"uri":"data:)" + std::string(2000, 'x') + "\xC3\xA9" + R"("}]})",
      R"({")" + uri + R"(":1})",
      // Brackets inside strings do not nest.
      R"({"extras":")" + std::string(5000, '[') + R"(","e":"\"[[[\\"})",
      // A string that looks like a placeholder is only a string.
      R"({"buffers":[{"uri":"\u0000tlv-0123456789abcdef-0"}]})",
      // Duplicate keys: the last value at the first key's place, in small and large objects.
      R"({"a":1,"b":2,"a":3,"c":{"x":1,"x":[2]}})",
      ManyKeys(3000, 7),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 80));
    auto parsed = gltf::ParseJson(text);
    ASSERT_TRUE(parsed.ok()) << parsed.error().message;
    EXPECT_EQ(*parsed, json::parse(text));
  }
}

TEST(JsonText, NestingIsBoundedBeforeTheParse) {
  auto nested = [](std::size_t depth) {
    return "{\"a\":\n" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
  };
  EXPECT_TRUE(gltf::ParseJson(nested(gltf::kMaxJsonDepth)).ok());
  auto deep = gltf::ParseJson(nested(gltf::kMaxJsonDepth + 1));
  ASSERT_FALSE(deep.ok());
  EXPECT_EQ(deep.error().message, "bad JSON: arrays and objects nest more than 128 deep (at line 2)");
  // Unbalanced closers do not buy depth back.
  EXPECT_FALSE(gltf::ParseJson("]]]]" + nested(gltf::kMaxJsonDepth + 1)).ok());
}

TEST(JsonText, ErrorsNameTheLineAndColumnOfTheTextAsWritten) {
  // The error comes after a lifted string, on its line: the column is that of the text as written.
  const std::string text = R"({"buffers":[{"uri":")" + LongDataUri('A') + R"("}] ,, })";
  auto parsed = gltf::ParseJson(text);
  ASSERT_FALSE(parsed.ok());
  std::string expected;
  try {
    const json ignored = json::parse(text);
  } catch (const json::exception& e) {
    expected = e.what();
  }
  EXPECT_NE(expected.find(parsed.error().message.substr(std::string("bad JSON: ").size())), std::string::npos)
      << parsed.error().message << "\n" << expected;
  EXPECT_NE(parsed.error().message.find("line 1, column 30"), std::string::npos) << parsed.error().message;
}

TEST(JsonText, SerializedDataUrisAreWrittenFromTheirStringsAndPutBack) {
  json doc = {{"asset", {{"version", "2.0"}}},
              {"buffers", json::array({{{"byteLength", 1}, {"uri", LongDataUri('B')}}, {{"uri", "file.bin"}}})},
              {"images", json::array({{{"uri", LongDataUri('C', 5000)}}})},
              {"extras", {{"uri", LongDataUri('D')}}},
              {"nodes", json::array({{{"name", "a"}}, {{"name", "b"}}})}};
  const json before = doc;
  {
    const gltf::SerializedJson text(doc);
    EXPECT_NE(doc, before) << "the data URIs are out of the document meanwhile";
    const std::string written = Joined(text.Pieces());
    EXPECT_EQ(json::parse(written), before);
    // One top-level member and one array element a line.
    EXPECT_NE(written.find("\n \"nodes\": [\n  {\"name\":\"a\"},\n  {\"name\":\"b\"}\n ]"), std::string::npos) << written;
  }
  EXPECT_EQ(doc, before);
}

TEST(JsonText, BadUtf8OfTheCallerBecomesReplacementCharacters) {
  json doc = {{"name", std::string("Kamera \xC3", 8)}, {"other", std::string("\xFF" "ok")}};
  const gltf::SerializedJson text(doc);
  const json back = json::parse(Joined(text.Pieces()));
  EXPECT_EQ(back["name"], "Kamera \xEF\xBF\xBD");
  EXPECT_EQ(back["other"], "\xEF\xBF\xBDok");
}

TEST(JsonText, OutputGrowsLinearlyWithNesting) {
  // 200 elements each nested as deep as a file may: a dump indented at every level would give
  // hundreds of times the input.
  std::string element = std::string(gltf::kMaxJsonDepth - 2, '[') + std::string(gltf::kMaxJsonDepth - 2, ']');
  std::string text = "{\"extras\":[";
  for (int i = 0; i < 200; ++i) text += (i ? "," : "") + element;
  text += "]}";
  auto parsed = gltf::ParseJson(text);
  ASSERT_TRUE(parsed.ok()) << parsed.error().message;
  const gltf::SerializedJson out(*parsed);
  EXPECT_LT(Joined(out.Pieces()).size(), text.size() + 200 * 4 + 64);
}

TEST(Base64, DecodesWhatItEncodesWithOrWithoutPadding) {
  std::mt19937 random(7);
  for (std::size_t n = 0; n < 70; ++n) {
    SCOPED_TRACE(n);
    std::vector<std::uint8_t> bytes(n);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    std::string text;
    gltf::AppendBase64(bytes, text);
    EXPECT_EQ(text, Base64(bytes));
    gltf::FileBytes back;
    ASSERT_TRUE(gltf::DecodeBase64(text, back).ok());
    EXPECT_EQ(std::vector<std::uint8_t>(back.begin(), back.end()), bytes);
    while (!text.empty() && text.back() == '=') text.pop_back();
    ASSERT_TRUE(gltf::DecodeBase64(text, back).ok());
    EXPECT_EQ(std::vector<std::uint8_t>(back.begin(), back.end()), bytes);
  }
}

TEST(Base64, PartsEncodeAsOneBlock) {
  const std::vector<std::uint8_t> all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  for (std::size_t a = 0; a <= all.size(); ++a) {
    for (std::size_t b = a; b <= all.size(); ++b) {
      const std::span<const std::uint8_t> whole(all);
      const std::span<const std::uint8_t> parts[] = {whole.first(a), whole.subspan(a, b - a), whole.subspan(b)};
      std::string text = "x";
      gltf::AppendBase64(parts, text);
      EXPECT_EQ(text, "x" + Base64(all)) << a << " " << b;
    }
  }
}

TEST(Base64, ALongBlockInPartsEncodesAsOneWhateverTheThreadsRangesAre) {
  // Long enough for several ranges on the worker threads; the parts' ends fall inside groups and
  // inside ranges, and one part is shorter than a group.
  std::mt19937 random(11);
  std::vector<std::uint8_t> all(1'050'004);
  for (auto& b : all) b = static_cast<std::uint8_t>(random());
  const std::span<const std::uint8_t> whole(all);
  const std::span<const std::uint8_t> parts[] = {whole.first(100'001), whole.subspan(100'001, 2), whole.subspan(100'003, 700'000),
                                                 whole.subspan(800'003)};
  std::string text = "prefix";
  gltf::AppendBase64(parts, text);
  EXPECT_TRUE(text == "prefix" + Base64(all));
}

TEST(Base64, RefusalsNameTheCharacterAndItsOffset) {
  gltf::FileBytes out;
  const std::pair<std::string, std::string> cases[] = {
      {"AAAA AAA", "the Base64 data holds ' ' at character 4"},
      {"AAAAAAAAAAAAAAA\x01", "holds 0x01 at character 15"},
      {"AAAAA", "5 characters, which no bytes give"},
      {"AA=A", "'=' at character 2"},
      {"AAAAA===", "'=' at character 5"},
  };
  for (const auto& [text, message] : cases) {
    const gltf::Status s = gltf::DecodeBase64(text, out);
    ASSERT_FALSE(s.ok()) << text;
    EXPECT_NE(s.error().message.find(message), std::string::npos) << s.error().message;
  }
  EXPECT_FALSE(gltf::DecodeDataUri("data:application/octet-stream,AAAA", out).ok());
  EXPECT_TRUE(gltf::DecodeDataUri("data:application/gltf-buffer;base64,AAAA", out).ok());
  EXPECT_TRUE(gltf::DecodeDataUri("data:;base64,", out).ok());
}

} // namespace
} // namespace gltftest
