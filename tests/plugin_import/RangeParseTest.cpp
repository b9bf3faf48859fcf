// The parse on the host's threads: with ranges made small, every script must give the records,
// result and message of the one-thread loop, whatever range boundaries fall on the reader's hard
// cases, whichever order the host runs the ranges in, and on the runtime's own threads.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/scene/WorkerPool.h"
#include "tests/plugin_import/ImportHarness.h"

namespace importtest {
namespace {

/// Lends four threads but runs the jobs on the caller, last index first: the module may rely on
/// no order of the ranges.
class BackwardsWork final : public ConcurrentWork {
public:
  int Threads() override { return 4; }
  void Run(int count, Job job, void* context) override {
    ++runs;
    for (int i = count - 1; i >= 0; --i) job(context, i);
  }
  int runs = 0;
};

const std::string kLine = "   1234.50,  -2000.25,     10.00,      0.50,     -1.25,      3.00";
const std::string kOtherLine = "1e3 -2.5\t7,0.125 , 4,5";
const std::string k511 = kLine + std::string(511 - kLine.size(), ' ');

struct ScriptCase {
  const char* name;
  std::string bytes;
  /// Whether the file has a header and so data lines to cut.
  bool cut = true;
};

std::string Lines(int count, const std::string& line) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line + "\n";
  return text;
}

const std::string kHeader = "Vista Script File\n\n";

const ScriptCase kCases[] = {
    {"WriterLines", kHeader + Lines(20, kLine)},
    {"OtherShapesOfLines", kHeader + Lines(5, kLine) + Lines(5, kOtherLine) + Lines(5, kLine)},
    // Its 512th character and the feed make a piece of two characters, which is skipped.
    {"LinesOf511And512Characters", kHeader + Lines(3, kLine) + k511 + "\n" + kLine + "\n" + k511 + "x\n" +
                                       Lines(3, kLine) + k511 + "\n"},
    // Its 512th and 513th characters and the feed make a piece of its own: a bad line.
    {"LineOf513Characters", kHeader + Lines(3, kLine) + k511 + "xy\n" + Lines(3, kLine)},
    {"CommentsAndShortLines", kHeader + Lines(3, kLine) + "# comment " + kLine + "\nab\n\n" + Lines(3, kLine) +
                                  "#\n" + kLine + "\n"},
    {"LongCommentContinuesAsData", kHeader + kLine + "\n#" + std::string(510, '-') + kLine + "\n" + kLine + "\n"},
    {"ZeroBytes", kHeader + Lines(3, kLine) + std::string("a\0", 2) + kLine + "\n" + kLine.substr(0, 40) +
                      std::string("\0", 1) + "rest\n" + std::string(1, '\0') + kLine + "\n" + Lines(2, kLine)},
    {"NoFinalLineFeed", kHeader + Lines(6, kLine) + kLine},
    {"ShortLastPieceWithoutFeed", kHeader + Lines(6, kLine) + "1,"},
    {"CarriageReturnLineFeeds", "Vista Script File\r\n\r\n" + Lines(6, kLine + "\r")},
    {"BadLineLate", kHeader + Lines(12, kLine) + "1, 2, 3, 4, 5\n" + Lines(4, kLine)},
    {"BadLineFirst", kHeader + "1, 2, 3, 4, 5\n" + Lines(12, kLine)},
    {"NoHeader", Lines(12, kLine), false},
    {"HeaderAfterComments", "# made by hand\n\nVista Script File and more\n" + Lines(8, kLine)},
    {"LongHeaderLine", "Vista Script File" + std::string(600, '=') + "\n" + Lines(8, kLine)},
    {"NoDataLines", kHeader + "# nothing\n" + std::string(300, '\n')},
};

void PrintTo(const ScriptCase& c, std::ostream* out) { *out << c.name; }

/// Range sizes that put boundaries everywhere: on every line, inside lines and pieces, and on
/// the 511-character pieces' ends.
constexpr std::size_t kRangeSizes[] = {1, 2, 7, 64, 66, 67, 100, 511, 512, 1000};

bool SameRecords(const std::vector<CameraKeyRecord>& a, const std::vector<CameraKeyRecord>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

std::vector<std::string> Texts(const ImportOutcome& outcome) {
  std::vector<std::string> texts;
  for (const auto& box : outcome.boxes) texts.push_back(box.text);
  return texts;
}

class RangeParseTest : public ImportTest {
protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = folder + "/" + name + ".scr";
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  /// The import of path on one thread: the host offers no ConcurrentWork.
  ImportOutcome OneThread(const std::string& path) {
    scene.Faults().noConcurrentWork = true;
    parseRangeBytes = 1;
    ImportOutcome outcome = Import(path);
    scene.Faults().noConcurrentWork = false;
    return outcome;
  }

  /// The import of path in ranges of rangeBytes, on work (null: the runtime's threads).
  ImportOutcome InRanges(const std::string& path, std::size_t rangeBytes, ConcurrentWork* work) {
    parseRangeBytes = rangeBytes;
    host.work = work;
    ImportOutcome outcome = Import(path);
    host.work = nullptr;
    return outcome;
  }

  void ExpectSame(const ImportOutcome& oneThread, const ImportOutcome& ranges) {
    EXPECT_EQ(ranges.result, oneThread.result);
    EXPECT_EQ(Texts(ranges), Texts(oneThread));
    EXPECT_EQ(ranges.keys.size(), oneThread.keys.size());
    EXPECT_TRUE(SameRecords(ranges.keys, oneThread.keys)) << "other records";
  }
};

class RangeCaseTest : public RangeParseTest, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(RangeCaseTest, EveryRangeSizeGivesTheOneThreadRecords) {
  const std::string path = Write(GetParam().name, GetParam().bytes);
  const ImportOutcome oneThread = OneThread(path);
  for (const std::size_t rangeBytes : kRangeSizes) {
    SCOPED_TRACE("ranges of " + std::to_string(rangeBytes) + " bytes");
    BackwardsWork work;
    ExpectSame(oneThread, InRanges(path, rangeBytes, &work));
    // Ranges of one byte end at every line feed: the file is always cut into several.
    if (rangeBytes == 1 && GetParam().cut) {
      EXPECT_EQ(work.runs, 3) << "the file read, its lines counted, then parsed";
    }
  }
  if (runtime::WorkerPool::Shared().Threads() > 1) {
    SCOPED_TRACE("the runtime's threads");
    ExpectSame(oneThread, InRanges(path, 7, nullptr));
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, RangeCaseTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

TEST_F(RangeParseTest, FixturesGiveTheOneThreadCamera) {
  for (const std::string& path : {Fixture("flight.scr"), Fixture("comments_between.scr"), Fixture("seven_fields.scr"),
                                  Fixture("five_field_line.scr"), Fixture("classic.scr"),
                                  std::string(TOLVARIN_CLI_DATA "/flightcam.v4.scr")}) {
    SCOPED_TRACE(path);
    const std::size_t before = Nodes().size();
    const ImportOutcome oneThread = OneThread(path);
    const std::size_t made = Nodes().size() - before;
    BackwardsWork work;
    const ImportOutcome ranges = InRanges(path, 16, &work);
    ExpectSame(oneThread, ranges);
    EXPECT_EQ(work.runs, 3);
    const std::vector<runtime::Node*> nodes = Nodes();
    ASSERT_EQ(nodes.size(), before + 2 * made);
    if (made == 0) continue;
    // The two cameras, evaluated between and on their keys, are the same bit for bit.
    runtime::Node* a = nodes[nodes.size() - 2];
    runtime::Node* b = nodes[nodes.size() - 1];
    const int last = static_cast<int>(oneThread.keys.size()) * scene.TicksPerFrame();
    for (TimeValue t = 0; t <= last; t += scene.TicksPerFrame() / 3) {
      const Matrix3 ta = a->GetWorldTransform(t);
      const Matrix3 tb = b->GetWorldTransform(t);
      ASSERT_EQ(std::memcmp(&ta, &tb, sizeof ta), 0) << "at " << t;
      ASSERT_EQ(CameraOf(a)->GetFov(t), CameraOf(b)->GetFov(t)) << "at " << t;
      ASSERT_EQ(CameraOf(a)->GetTargetDistance(t), CameraOf(b)->GetTargetDistance(t)) << "at " << t;
    }
  }
}

TEST_F(RangeParseTest, OneThreadLentOrAShortFileKeepsTheLoop) {
  const std::string path = Write("short", kHeader + Lines(40, kLine));
  const ImportOutcome oneThread = OneThread(path);
  struct OneThreadWork final : public ConcurrentWork {
    int Threads() override { return 1; }
    void Run(int count, Job job, void* context) override {
      ++runs;
      for (int i = 0; i < count; ++i) job(context, i);
    }
    int runs = 0;
  } one;
  ExpectSame(oneThread, InRanges(path, 1, &one));
  EXPECT_EQ(one.runs, 0) << "a host of one thread";
  BackwardsWork work;
  ExpectSame(oneThread, InRanges(path, 4096, &work));
  EXPECT_EQ(work.runs, 0) << "a file shorter than a range";
  // A header and one range of data lines: the file is read whole, but not cut.
  ExpectSame(oneThread, InRanges(path, 40 * (kLine.size() + 1), &work));
  EXPECT_EQ(work.runs, 1) << "a file of one range";
}

} // namespace
} // namespace importtest
