// Standard input and output through `-`, pipes, FIFOs and /dev/stdin: every input is read once,
// whatever kind of file it is, and nothing is left in the temporary folder.
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SceneProbe.h"
#include "ToolRun.h"

namespace clitest {
namespace {

const fs::path kData = TOLVARIN_CLI_DATA;

class StreamsTest : public ToolTest {
protected:
  /// A 4.0 script of `lines` data lines in the writer's layout, every value different.
  std::string BigScript(int lines) const {
    std::string text = "Vista Script File\n";
    char line[128];
    for (int i = 0; i < lines; ++i) {
      std::snprintf(line, sizeof line, "%10.2f,%10.2f,%10.2f,%10.2f,%10.2f,%10.2f\n", i * 0.5, i * 0.25, 10.0,
                    0.01 * (i % 50), 0.02 * (i % 70), 0.0);
      text += line;
    }
    return text;
  }
  void ExpectTemporaryFolderEmpty() const { EXPECT_EQ(Names(tmp), std::vector<std::string>{}); }
};

TEST_F(StreamsTest, ScriptToStandardOutputIsTheScriptAFileGets) {
  const RunResult r = Tool({"export", "examples/terrain.gltf", "-", "--camera", "FlightCam"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, ReadFile(kData / "flightcam.v4.scr"));
  // What was written is said on standard error, which does not carry the script.
  EXPECT_EQ(r.err, "wrote standard output: camera 'FlightCam', 289 frames at 24 fps, 4.0 dialect; its first line is frame 0\n");
  ExpectTemporaryFolderEmpty();
}

TEST_F(StreamsTest, AReaderThatStopsEarlyEndsTheExportQuietly) {
  RunResult r = Sh("tolvarin export examples/terrain.gltf - | head -3");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, 18), "Vista Script File\n");
  // Far more than a pipe holds: the tool meets the closed pipe and ends as killed by SIGPIPE.
  r = Sh("tolvarin export examples/terrain.gltf - --camera TowerCam --frames 0:2000000 | head -2; "
         "echo \"status ${PIPESTATUS[0]}\" >&2");
  EXPECT_NE(r.err.find("status 141"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("tolvarin"), std::string::npos) << r.err;
  ExpectTemporaryFolderEmpty();
}

TEST_F(StreamsTest, ScriptFromEveryKindOfStreamIsReadWhole) {
  // 200,000 lines are far more than a pipe holds: a second reader of the stream would lose some.
  WriteFile(Path("big.scr"), BigScript(200000));
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  for (const std::string& line : {std::string("cat big.scr | tolvarin import /dev/stdin -o out.glb"),
                                  std::string("cat big.scr | tolvarin import - -o out.glb"),
                                  std::string("tolvarin import - -o out.glb < big.scr"),
                                  std::string("(cat big.scr > fifo &) ; tolvarin import fifo -o out.glb")}) {
    SCOPED_TRACE(line);
    std::filesystem::remove(Path("out.glb"));
    const RunResult r = Sh(line);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("with 200000 keys at 30 fps"), std::string::npos) << r.out;
    EXPECT_EQ(ChannelKeyCounts(SceneJson(Path("out.glb")), "TolvarinCam"), (std::vector<long long>{200000, 200000}));
  }
}

TEST_F(StreamsTest, ScriptFromStandardInputIsNamedSo) {
  RunOptions options;
  options.input = "Vista Script File\n1,2,3,0,0\n";
  const RunResult r = Tool({"import", "-", "-o", "out.glb"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("VistaPro Script Import: Invalid file format!\ntolvarin: data line 1 of standard input has 5 "
                       "fields"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(Path("out.glb")));
}

TEST_F(StreamsTest, SceneToStandardOutputIsTheSceneAFileGets) {
  for (const char* format : {"glb", "gltf"}) {
    SCOPED_TRACE(format);
    const std::string file = std::string("file.") + format, piped = std::string("piped.") + format;
    ASSERT_EQ(Tool({"import", "examples/flight.scr", "-o", file}).status, 0);
    const RunResult r = Sh("tolvarin import examples/flight.scr -o - --format " + std::string(format) + " > " + piped);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "wrote standard output: camera 'TolvarinCam' with 200 keys at 30 fps, frames 0 to 199\n");
    EXPECT_EQ(ReadFile(Path(piped)), ReadFile(Path(file)));
    EXPECT_EQ(SceneJson(Path(piped)), SceneJson(Path(file)));
    ExpectTemporaryFolderEmpty();
  }
}

TEST_F(StreamsTest, SceneFromStandardInput) {
  ASSERT_EQ(Tool({"import", "examples/flight.scr", "-o", "flight.glb", "--name", "Flight"}).status, 0);
  ASSERT_EQ(Tool({"export", "flight.glb", "file.scr"}).status, 0);
  const RunResult r = Sh("tolvarin export - piped.scr < flight.glb");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(Path("piped.scr")), ReadFile(Path("file.scr")));
  const RunResult cameras = Sh("cat flight.glb | tolvarin cameras -");
  EXPECT_EQ(cameras.status, 0) << cameras.err;
  EXPECT_NE(cameras.out.find("Flight"), std::string::npos) << cameras.out;
}

// Every command checks that what it wrote to standard output arrived: a full device or a closed
// standard output is an error with the reason, exit 1, and no file takes the closed stream's place.
TEST_F(StreamsTest, OutputThatDoesNotArriveIsAnErrorWithTheReason) {
  const struct {
    const char* to;
    const char* reason;
  } ends[] = {{">/dev/full", "No space left on device"}, {">&-", "it is closed"}};
  for (const char* command : {"cameras examples/terrain.gltf", "cameras examples/terrain.gltf --json", "help",
                              "help export", "--help", "--version", "export examples/terrain.gltf out.scr",
                              "export examples/terrain.gltf -", "import examples/flight.scr -o - --format glb"}) {
    for (const auto& end : ends) {
      SCOPED_TRACE(std::string(command) + " " + end.to);
      const RunResult r = Sh(std::string("tolvarin ") + command + " " + end.to);
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find(std::string("tolvarin: error: cannot write to standard output: ") + end.reason + "\n"),
                std::string::npos)
          << r.err;
    }
  }
  // The script written beside a closed standard output holds the script and nothing else.
  ASSERT_EQ(Sh("tolvarin export examples/terrain.gltf closed.scr >&-").status, 1);
  EXPECT_EQ(ReadFile(Path("closed.scr")), ReadFile(Path("out.scr")));
}

} // namespace
} // namespace clitest
