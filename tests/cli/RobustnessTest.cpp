// What a file or a command line holds never crashes the tool, loses data or passes a failure off
// as success: large inputs, memory that runs out, names that hold NUL or control characters,
// outputs that are the scene's own files, and signals during a long export.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "SceneFixtures.h"
#include "SceneProbe.h"
#include "ToolRun.h"

namespace clitest {
namespace {

constexpr long long kTwoGigabytes = 2LL << 30;

class RobustnessTest : public ToolTest {
protected:
  /// A script of `lines` short data lines ("0 0 0 0 0 0"), written quickly however long.
  void WriteShortLines(const std::string& name, long long lines) const {
    std::ofstream out(Path(name), std::ios::binary);
    out << "Vista Script File\n";
    const std::string block = [] {
      std::string b;
      for (int i = 0; i < 1 << 16; ++i) b += "0 0 0 0 0 0\n";
      return b;
    }();
    const long long perBlock = 1 << 16;
    for (long long done = 0; done < lines; done += perBlock) {
      const long long n = std::min(perBlock, lines - done);
      out.write(block.data(), static_cast<std::streamsize>(n * 12));
    }
  }
  /// The names in the working folder besides the examples and the given ones.
  std::vector<std::string> Leftovers(std::vector<std::string> expected) const {
    std::vector<std::string> left;
    for (const std::string& n : Names(work)) {
      if (n.rfind("examples", 0) == 0) continue;
      if (std::find(expected.begin(), expected.end(), n) == expected.end()) left.push_back(n);
    }
    return left;
  }
};

TEST_F(RobustnessTest, ExportNeverOverwritesAFileItsSceneIsReadFrom) {
  // A scene whose buffer is a file beside it.
  const std::string data(48, '\0');
  WriteFile(Path("data.bin"), data);
  WriteFile(Path("scene.gltf"), R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[0]}],
    "nodes":[{"name":"Cam","camera":0,"translation":[1,2,3]}],
    "cameras":[{"type":"perspective","perspective":{"yfov":0.8,"znear":0.1}}],
    "buffers":[{"byteLength":48,"uri":"data.bin"}],
    "bufferViews":[{"buffer":0,"byteLength":48}],
    "accessors":[{"bufferView":0,"componentType":5126,"count":4,"type":"VEC3"}]})");
  const RunResult r = Tool({"export", "scene.gltf", "data.bin", "--frames", "0:3"});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("'data.bin' is a file the scene 'scene.gltf' is read from; the input is never "
                       "overwritten"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(ReadFile(Path("data.bin")) == data) << "the scene's buffer was overwritten";
  EXPECT_EQ(Leftovers({"data.bin", "scene.gltf"}), std::vector<std::string>{});
}

TEST_F(RobustnessTest, AScriptLongerThanTheHostsTimeSaysWhy) {
  // At 1 frame a second, 4800 ticks a frame: frame 447393 is beyond 2^31 ticks.
  WriteShortLines("long.scr", 447394);
  const RunResult r = Tool({"import", "long.scr", "-o", "out.glb", "--fps", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("VistaPro Script Import: Invalid file format!\ntolvarin: 'long.scr' has 447394 data lines, one "
                       "frame each; at 1 fps the host's 32-bit time ends at frame 447392"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Leftovers({"long.scr"}), std::vector<std::string>{});
  // One line fewer fits.
  WriteShortLines("fits.scr", 447393);
  EXPECT_EQ(Tool({"import", "fits.scr", "-o", "out.glb", "--fps", "1"}).status, 0);
}

TEST_F(RobustnessTest, MoreLinesThanTheModuleKeepsIsAnErrorWithAMessage) {
  if (Sanitized()) GTEST_SKIP() << "AddressSanitizer needs more address space than the 2 GB limit";
  // 50 million lines: more than the module's key table holds, and, under a 2 GB address-space
  // limit, more than memory holds.
  WriteShortLines("huge.scr", 50'000'000);
  RunOptions options;
  options.addressSpaceLimit = kTwoGigabytes;
  const RunResult r = Tool({"import", "huge.scr", "-o", "out.glb"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("tolvarin: the import failed without a message from the module"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("'huge.scr' has 50000000 data lines"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Leftovers({"huge.scr"}), std::vector<std::string>{});
}

TEST_F(RobustnessTest, MemoryThatRunsOutIsAMessageNeverAnAbort) {
  if (Sanitized()) GTEST_SKIP() << "AddressSanitizer needs more address space than these limits";
  WriteShortLines("two.scr", 2'000'000);
  ASSERT_EQ(Tool({"import", "two.scr", "-o", "two.glb"}).status, 0);
  const auto written = ReadFile(Path("two.glb"));
  // Whatever the limit, each command either works or fails with a message about memory, and
  // leaves no file of its own.
  for (long long limit : {150'000'000LL, 250'000'000LL, 350'000'000LL, kTwoGigabytes}) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"import", "two.scr", "-o", "out.glb"},
                                                 std::vector<std::string>{"export", "two.glb", "out.scr"},
                                                 std::vector<std::string>{"cameras", "two.glb"}}) {
      SCOPED_TRACE(args[0] + " under " + std::to_string(limit));
      std::filesystem::remove(Path("out.glb"));
      std::filesystem::remove(Path("out.scr"));
      RunOptions options;
      options.addressSpaceLimit = limit;
      const RunResult r = Tool(args, options);
      if (r.status == 0) continue;
      EXPECT_EQ(r.status, 1) << r.err;
      EXPECT_NE(r.err.find("memory"), std::string::npos) << r.err;
      EXPECT_EQ(Leftovers({"two.scr", "two.glb"}), std::vector<std::string>{});
    }
  }
  EXPECT_EQ(ReadFile(Path("two.glb")), written);
}

TEST_F(RobustnessTest, NamesWithNulAndControlCharactersAreMatchedAsTheDialogShowsThemAndPrintedEscaped) {
  WriteFile(Path("names.gltf"), FixtureGltf({{std::string("Cam\0Hidden", 10), -1, "perspective"},
                                             {"Evil\nVistaPro Script: forged\x1b[2J", -1, "perspective"}}));
  // The name up to its NUL is what the dialog lists and what --camera matches.
  RunResult r = Tool({"export", "names.gltf", "out.scr", "--camera", "Cam", "--frames", "0:2"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "wrote 'out.scr': camera 'Cam\\0Hidden', 3 frames at 30 fps, 4.0 dialect; its first line is frame 0\n");
  r = Tool({"export", "names.gltf", "out.scr", "--camera", "#2", "--frames", "0:2"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "wrote 'out.scr': camera 'Evil\\nVistaPro Script: forged\\x1b[2J', 3 frames at 30 fps, 4.0 dialect; its first line is frame 0\n");
  r = Tool({"cameras", "names.gltf"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("1  Cam\\0Hidden  "), std::string::npos) << r.out;
  r = Tool({"export", "names.gltf", "out.scr", "--camera", "Evil", "--frames", "0:2"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("#2 Evil\\nVistaPro Script: forged\\x1b[2J"), std::string::npos) << r.err;
  // No line of any output was forged by a name, and no escape sequence reached the terminal.
  for (const auto& args : {std::vector<std::string>{"cameras", "names.gltf"},
                           std::vector<std::string>{"export", "names.gltf", "out.scr", "--camera", "Evil"}}) {
    const RunResult any = Tool(args);
    for (const std::string* stream : {&any.out, &any.err}) {
      EXPECT_EQ(stream->find("\nVistaPro Script: forged"), std::string::npos) << *stream;
      EXPECT_EQ(stream->find('\x1b'), std::string::npos) << *stream;
    }
  }
  // JSON keeps the whole name, escaped as JSON escapes it.
  r = Tool({"cameras", "names.gltf", "--json"});
  const auto cameras = nlohmann::json::parse(r.out);
  EXPECT_EQ(cameras[0]["name"], std::string("Cam\0Hidden", 10));
  EXPECT_EQ(cameras[0]["path"], "Cam");
}

/// Whether file descriptor fd of process pid is open for writing.
bool OpenForWriting(pid_t pid, const std::string& fd) {
  std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + fd);
  for (std::string key; info >> key;) {
    if (key == "flags:") {
      std::string octal;
      info >> octal;
      return (std::stoul(octal, nullptr, 8) & O_ACCMODE) != O_RDONLY;
    }
  }
  return false;
}

/// Whether process pid holds a file open for writing under dir that has content: its output, named
/// or not (an unnamed temporary shows in /proc as the folder's path).
bool WritesUnder(pid_t pid, const fs::path& dir) {
  std::error_code ec;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    if (!OpenForWriting(pid, fd.path().filename().string())) continue;
    std::error_code linkError;
    const std::string target = fs::read_symlink(fd.path(), linkError).string();
    struct stat info{};
    if (!linkError && target.rfind(dir.string() + "/", 0) == 0 && stat(fd.path().c_str(), &info) == 0 &&
        S_ISREG(info.st_mode) && info.st_size > 0) {
      return true;
    }
  }
  return false;
}

/// Runs the tool in dir with the signal sent once `ready(pid)` holds (or after 20 s); its exit
/// status.
int RunAndSignal(const fs::path& dir, const fs::path& tmp, const std::vector<std::string>& args, int signal,
                 const std::function<bool(pid_t)>& ready) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("TMPDIR", tmp.c_str(), 1);
    std::vector<std::string> argv0{TOLVARIN_EXE};
    argv0.insert(argv0.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv0) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(TOLVARIN_EXE, argv.data());
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!ready(pid) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(pid, signal);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(RobustnessTest, InterruptedExportLeavesTheTargetAsItWasAndEndsWith128PlusTheSignal) {
  for (const auto& [signal, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
    SCOPED_TRACE(signal);
    WriteFile(Path("out.scr"), "an earlier script\n");
    // Five million frames take a while to write; the signal comes once script lines are seen in
    // a file the tool holds open in the folder.
    const int got = RunAndSignal(work, tmp,
                                 {"export", "examples/terrain.gltf", "out.scr", "--camera", "TowerCam", "--frames",
                                  "0:5000000"},
                                 signal, [&](pid_t pid) { return WritesUnder(pid, work); });
    EXPECT_EQ(got, status);
    EXPECT_EQ(ReadFile(Path("out.scr")), "an earlier script\n");
    EXPECT_EQ(Leftovers({"out.scr"}), std::vector<std::string>{});
  }
}

TEST_F(RobustnessTest, InterruptedExportToStandardOutputLeavesNothingInTheTemporaryFolder) {
  const int got = RunAndSignal(work, tmp, {"export", "examples/terrain.gltf", "-", "--camera", "TowerCam", "--frames",
                                           "0:5000000"},
                               SIGINT, [&](pid_t) { return !Names(tmp).empty(); });
  EXPECT_EQ(got, 130);
  EXPECT_EQ(Names(tmp), std::vector<std::string>{});
}

} // namespace
} // namespace clitest
