// Inputs that would exhaust the machine, hang, crash the loader or write a non-number: each row
// runs the built tool on one such input under its limits and checks the exit status, the words
// of the message, what is left in the working and temporary folders, and the process's peak
// resident memory and the shared memory (memory files) it held, measured while it ran.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ToolRun.h"

namespace clitest {
namespace {

constexpr long long kMiB = 1LL << 20;

/// What the tool reads on standard input, or through a FIFO of the working folder.
struct Feed {
  /// Written once before `repeated`, which is then written until the tool stops reading.
  std::string once = {};
  std::string repeated = {};
  /// A FIFO of this name (made by the row) is fed `once` (or the file onceFromFile, absolute or
  /// in the working folder) instead of standard input.
  std::string fifo = {};
  std::string onceFromFile = {};
};

struct Row {
  std::string name;
  /// Writes the row's inputs into the working folder.
  std::function<void(const fs::path& work)> make;
  std::vector<std::string> args;
  Feed feed = {};
  long long fileSizeLimit = -1;  ///< bytes, as ulimit -f; SIGXFSZ is left as the shell leaves it
  int status = 0;
  std::vector<std::string> words = {};  ///< each must be in what the tool printed
  std::vector<std::string> leftInWork = {};  ///< names in the working folder besides the inputs; "" none
  long long mostResident = 200 * kMiB;
  long long mostShared = 1 * kMiB;
};

struct Measured {
  int status = -1;
  std::string out, err;
  long long peakResident = 0;  ///< bytes, from wait4's rusage
  long long peakShared = 0;    ///< bytes of memory files the process held, sampled
};

/// Bytes of the memory files (memfd) the process holds open now.
long long SharedBytes(pid_t pid) {
  long long total = 0;
  const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fds, ec)) {
    char target[256] = {};
    if (readlink(entry.path().c_str(), target, sizeof target - 1) <= 0) continue;
    if (std::string(target).rfind("/memfd:", 0) != 0) continue;
    struct stat st {};
    if (stat(entry.path().c_str(), &st) == 0) total += static_cast<long long>(st.st_blocks) * 512;
  }
  return total;
}

/// Writes `once` (or the file onceFromFile, relative to work) and then `repeated` until the
/// reader goes.
void FeedInto(int fd, const Feed& feed, const fs::path& work) {
  auto writeAll = [fd](const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  };
  std::string once = feed.onceFromFile.empty() ? feed.once : ReadFile(work / feed.onceFromFile);
  if (writeAll(once) && !feed.repeated.empty()) {
    std::string block;
    while (block.size() < (1 << 16)) block += feed.repeated;
    while (writeAll(block)) {
    }
  }
  close(fd);
}

/// Runs the tool with args in work (TMPDIR tmp), killing it should it hold more than twice a
/// row's bounds (then the measurement says so).
Measured RunMeasured(const fs::path& work, const fs::path& tmp, const Row& row) {
  Measured m;
  // The feeder learns that the tool stopped reading from a failed write.
  signal(SIGPIPE, SIG_IGN);
  const fs::path out = tmp.parent_path() / "stdout", err = tmp.parent_path() / "stderr";
  int in[2] = {-1, -1};
  const bool piped = row.feed.fifo.empty() && (!row.feed.once.empty() || !row.feed.repeated.empty());
  if (piped && pipe2(in, O_CLOEXEC) != 0) return m;
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDONLY);
    dup2(piped ? in[0] : null, 0);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(o, 1);
    dup2(e, 2);
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    if (chdir(work.c_str()) != 0) _exit(126);
    setenv("TMPDIR", tmp.c_str(), 1);
    if (row.fileSizeLimit >= 0) {
      const rlimit limit{static_cast<rlim_t>(row.fileSizeLimit), static_cast<rlim_t>(row.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<std::string> argv0{TOLVARIN_EXE};
    argv0.insert(argv0.end(), row.args.begin(), row.args.end());
    std::vector<char*> argv;
    for (std::string& a : argv0) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(TOLVARIN_EXE, argv.data());
    _exit(127);
  }
  std::thread feeder;
  std::atomic<bool> ended{false};
  if (piped) {
    close(in[0]);
    feeder = std::thread([fd = in[1], &row, &work] { FeedInto(fd, row.feed, work); });
  } else if (!row.feed.fifo.empty()) {
    // Opened without waiting, so that a tool that never opens the FIFO does not hold the feeder.
    feeder = std::thread([&] {
      const fs::path fifo = work / row.feed.fifo;
      while (!ended) {
        const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
          fcntl(fd, F_SETFL, 0);
          FeedInto(fd, row.feed, work);
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
  }
  int status = 0;
  rusage usage{};
  for (;;) {
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    m.peakShared = std::max(m.peakShared, SharedBytes(pid));
    if (m.peakShared > 2 * row.mostShared) kill(pid, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ended = true;
  if (feeder.joinable()) feeder.join();
  m.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  m.peakResident = static_cast<long long>(usage.ru_maxrss) * 1024;
  m.out = ReadFile(out);
  m.err = ReadFile(err);
  return m;
}

/// A glTF of one camera, moved by a parent node: both translations near the largest float add up
/// to an infinity in the camera's world position.
void WriteOverflowingScene(const fs::path& work) {
  WriteFile(work / "far.gltf", R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[1]}],
    "nodes":[{"name":"Cam","camera":0,"translation":[3.4e38,0,0]},{"name":"Rig","children":[0],"translation":[3.4e38,0,0]}],
    "cameras":[{"type":"perspective","perspective":{"yfov":0.8,"znear":0.1}}]})");
  WriteFile(work / "out.scr", "an earlier script\n");
}

/// A small glTF whose triangle's indices have no buffer view but claim 150 million values (all 0).
void WriteIndexCountLie(const fs::path& work) {
  std::string positions(36, '\0');
  WriteFile(work / "lie.bin", positions);
  WriteFile(work / "lie.gltf", R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[0,1]}],
    "nodes":[{"name":"Cam","camera":0,"translation":[0,10,0]},{"name":"Ground","mesh":0}],
    "cameras":[{"type":"perspective","perspective":{"yfov":0.8,"znear":0.1}}],
    "meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}],
    "buffers":[{"byteLength":36,"uri":"lie.bin"}],
    "bufferViews":[{"buffer":0,"byteLength":36}],
    "accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[0,0,0]},
                 {"componentType":5125,"count":150000000,"type":"SCALAR"}]})");
}

/// A glTF whose 36-byte buffer is the start of a 1 GiB sparse file.
void WriteSparseBuffer(const fs::path& work) {
  {
    std::ofstream big(work / "big.bin", std::ios::binary);
    big.write("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 36);
  }
  fs::resize_file(work / "big.bin", 1LL << 30);
  WriteFile(work / "sparse.gltf", R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[0]}],
    "nodes":[{"name":"Cam","camera":0,"translation":[1,2,3]}],
    "cameras":[{"type":"perspective","perspective":{"yfov":0.8,"znear":0.1}}],
    "buffers":[{"byteLength":36,"uri":"big.bin"}],
    "bufferViews":[{"buffer":0,"byteLength":36}],
    "accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[0,0,0]}]})");
}

/// A .glb whose BIN chunk fills a 1 GiB sparse file, of which buffer 0 declares 36 bytes.
void WriteSparseGlb(const fs::path& work) {
  std::string json = R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[0]}],
    "nodes":[{"name":"Cam","camera":0,"translation":[1,2,3]}],
    "cameras":[{"type":"perspective","perspective":{"yfov":0.8,"znear":0.1}}],
    "buffers":[{"byteLength":36}],"bufferViews":[{"buffer":0,"byteLength":36}],
    "accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[0,0,0]}]})";
  while (json.size() % 4 != 0) json += ' ';
  const std::uint32_t total = 1u << 30, binAt = 12 + 8 + static_cast<std::uint32_t>(json.size());
  auto u32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  {
    std::ofstream glb(work / "sparse.glb", std::ios::binary);
    glb << "glTF" << u32(2) << u32(total) << u32(static_cast<std::uint32_t>(json.size())) << "JSON" << json
        << u32(total - binAt - 8) << std::string("BIN\0", 4);
  }
  fs::resize_file(work / "sparse.glb", total);
}

void MakeFifo(const fs::path& work, const std::string& name) { ASSERT_EQ(mkfifo((work / name).c_str(), 0600), 0); }

/// The first bytes of the module.
std::function<void(const fs::path&)> CutModule(std::size_t bytes) {
  return [bytes](const fs::path& work) {
    const std::string module = ReadFile(TOLVARIN_MODULE_PATH);
    WriteFile(work / "cut.dle", module.substr(0, bytes));
  };
}

const std::string kExampleScene = TOLVARIN_EXAMPLES "/terrain.gltf";
const std::string kExampleScript = TOLVARIN_EXAMPLES "/flight.scr";
const std::string kFbx = TOLVARIN_SOURCE_DIR "/tests/data/formats/scene.fbx";
const std::string kChan = TOLVARIN_SOURCE_DIR "/tests/data/formats/FlyCam.chan";

std::vector<Row> Rows() {
  const auto none = [](const fs::path&) {};
  const auto fifo = [](const std::string& name) { return [name](const fs::path& work) { MakeFifo(work, name); }; };
  std::vector<Row> rows;
  // Scripts from streams: the header first, then no further than a script can go.
  rows.push_back({"EndlessScriptOnStandardInput", none, {"import", "-", "-o", "z.glb"},
                  {"Vista Script File\n", "1, 2, 3, 0, 0, 0\n", "", ""}, -1, 1,
                  {"standard input goes on past 13421773 data lines, the most a script holds at 30 fps"}, {},
                  200 * kMiB, 300 * kMiB});
  rows.push_back({"EndlessPipeWithoutHeader", none, {"import", "-", "-o", "z.glb"}, {"", "1, 2, 3, 0, 0, 0\n", "", ""}, -1, 1,
                  {"Invalid file format!", "is not the header 'Vista Script File': it reads '1, 2, 3, 0, 0, 0'"}});
  rows.push_back({"EndlessCommentsAtOneFps", none, {"import", "-", "-o", "z.glb", "--fps", "1"},
                  {"Vista Script File\n", "# a comment\n", "", ""}, -1, 1,
                  {"standard input goes on past 218 MiB, more than a script of 447393 data lines (the most at 1 fps)"}, {},
                  200 * kMiB, 240 * kMiB});
  rows.push_back({"DeviceOfZerosAsScript", none, {"import", "/dev/zero", "-o", "z.glb"}, {}, -1, 1,
                  {"'/dev/zero' holds no line but comments and lines shorter than 3 characters in its first 64 KiB"}});
  rows.push_back({"DeviceOfZerosPlotted", none, {"plot", "/dev/zero", "-o", "z.svg"}, {}, -1, 1,
                  {"'/dev/zero' is not a scene file tolvarin reads"}});
  rows.push_back({"DeviceOfZerosListed", none, {"cameras", "/dev/zero"}, {}, -1, 1, {"is not a scene file tolvarin reads"}});
  rows.push_back({"EndlessZerosNamedAsAScene", fifo("zero.gltf"), {"cameras", "zero.gltf"},
                  {"", std::string(1, '\0'), "zero.gltf", ""}, -1, 1,
                  {"'zero.gltf' does not begin as a glTF 2.0 file does; a stream is read only once its first bytes"},
                  {"zero.gltf"}});
  // Scenes from FIFOs: opened once, read through that open.
  rows.push_back({"FifoScriptImported", fifo("f.scr"), {"import", "f.scr", "-o", "o.glb"}, {"", "", "f.scr", kExampleScript},
                  -1, 0, {"wrote 'o.glb': camera"}, {"f.scr", "o.glb"}});
  rows.push_back({"FifoGltfListed", fifo("s.gltf"), {"cameras", "s.gltf"}, {"", "", "s.gltf", kExampleScene}, -1, 0,
                  {"FlightCam", "TowerCam"}, {"s.gltf"}});
  rows.push_back({"FifoGltfWithABufferBeside",
                  [](const fs::path& work) {
                    WriteFile(work / "data.bin", std::string(48, '\0'));
                    WriteFile(work / "scene.json", R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[0]}],
                      "nodes":[{"name":"Cam","camera":0,"translation":[1,2,3]}],
                      "cameras":[{"type":"perspective","perspective":{"yfov":0.8,"znear":0.1}}],
                      "buffers":[{"byteLength":48,"uri":"data.bin"}],"bufferViews":[{"buffer":0,"byteLength":48}],
                      "accessors":[{"bufferView":0,"componentType":5126,"count":4,"type":"VEC3"}]})");
                    MakeFifo(work, "s.gltf");
                  },
                  {"cameras", "s.gltf"}, {"", "", "s.gltf", "scene.json"}, -1, 0, {"Cam"}, {"data.bin", "s.gltf", "scene.json"}});
  rows.push_back({"FifoChanExported", fifo("f.chan"), {"export", "f.chan", "f.scr"}, {"", "", "f.chan", kChan}, -1, 0,
                  {"wrote 'f.scr'"}, {"f.chan", "f.scr"}});
  rows.push_back({"FifoFbxListed", fifo("s.fbx"), {"cameras", "s.fbx"}, {"", "", "s.fbx", kFbx}, -1, 0, {"perspective"},
                  {"s.fbx"}});
  rows.push_back({"FifoScriptPlotted", fifo("f.scr"), {"plot", "f.scr", "-o", "p.svg"}, {"", "", "f.scr", kExampleScript},
                  -1, 0, {"wrote 'p.svg': the flight of 'f.scr'"}, {"f.scr", "p.svg"}});
  rows.push_back({"FifoGroundPlotted", fifo("g.gltf"), {"plot", kExampleScript, "-o", "p.svg", "--scene", "g.gltf"},
                  {"", "", "g.gltf", kExampleScene}, -1, 0, {"over 1 mesh of 800 triangles"}, {"g.gltf", "p.svg"}});
  rows.push_back({"FifoBaseSceneImported", fifo("b.gltf"), {"import", kExampleScript, "-o", "o.glb", "--scene", "b.gltf"},
                  {"", "", "b.gltf", kExampleScene}, -1, 0, {"wrote 'o.glb'"}, {"b.gltf", "o.glb"}});
  // Non-numbers: refused before anything is written.
  rows.push_back({"PositionBeyondFloat", WriteOverflowingScene, {"export", "far.gltf", "out.scr", "--frames", "0:3"}, {}, -1, 1,
                  {"camera 'Rig/Cam' at frame 0: the position x the script would get is inf", "nothing was written"},
                  {"far.gltf", "out.scr"}});
  rows.push_back({"PositionBeyondFloatClassic", WriteOverflowingScene,
                  {"export", "far.gltf", "out.scr", "--frames", "0:3", "--classic"}, {}, -1, 1,
                  {"the position x the script would get is inf"}, {"far.gltf", "out.scr"}});
  rows.push_back({"PositionNearFloatMaxIsWritten",
                  [](const fs::path& work) {
                    WriteFile(work / "near.gltf", R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[0]}],
                      "nodes":[{"name":"Cam","camera":0,"translation":[3.4e38,-3.4e38,0]}],
                      "cameras":[{"type":"perspective","perspective":{"yfov":0.8,"znear":0.1}}]})");
                  },
                  {"export", "near.gltf", "out.scr", "--frames", "0:3", "--classic"}, {}, -1, 0,
                  {"wrote 'out.scr': camera 'Cam', 4 frames"}, {"near.gltf", "out.scr"}});
  // A file-size limit: the write fails with the tool's message, and no temporary stays.
  rows.push_back({"FileSizeLimitOnExportToStandardOutput", none,
                  {"export", kExampleScene, "-", "--frames", "0:100000"}, {}, 8192, 1,
                  {"cannot write to standard output: File too large"}});
  rows.push_back({"FileSizeLimitOnExport", none, {"export", kExampleScene, "o.scr", "--frames", "0:100000"}, {}, 8192, 1,
                  {"cannot write 'o.scr'", "ulimit -f"}});
  rows.push_back({"FileSizeLimitOnImport", none, {"import", kExampleScript, "-o", "o.glb"}, {}, 1024, 1,
                  {"cannot write 'o.glb': File too large"}});
  rows.push_back({"FileSizeLimitOnPlot", none, {"plot", kExampleScene, "-o", "p.png"}, {}, 8192, 1,
                  {"cannot write 'p.png': File too large"}});
  // A module cut short is refused before the loader maps it.
  rows.push_back({"ModuleOf4000Bytes", CutModule(4000), {"--module", "cut.dle", "--version"}, {}, -1, 1,
                  {"'cut.dle' is not a loadable module: loadable segment 0 takes bytes 0 to", "beyond the file's 4000 bytes"},
                  {"cut.dle"}});
  rows.push_back({"ModuleOf20000Bytes", CutModule(20000), {"--module", "cut.dle", "--version"}, {}, -1, 1,
                  {"'cut.dle' is not a loadable module: loadable segment", "beyond the file's 20000 bytes"}, {"cut.dle"}});
  // Memory within a small multiple of what the scene holds.
  rows.push_back({"IndicesWithoutData", WriteIndexCountLie, {"plot", "lie.gltf", "-o", "p.svg", "--frames", "0:1"}, {}, -1,
                  0, {"indices accessor 1 has no bufferView and gives 0 of its 150000000 values", "wrote 'p.svg'"},
                  {"lie.bin", "lie.gltf", "p.svg"}});
  rows.push_back({"SmallBufferInAGibibyteGlb", WriteSparseGlb, {"cameras", "sparse.glb"}, {}, -1, 0, {"Cam"},
                  {"sparse.glb"}, 100 * kMiB});
  rows.push_back({"SmallBufferInAGibibyteFile", WriteSparseBuffer, {"cameras", "sparse.gltf"}, {}, -1, 0, {"Cam"},
                  {"big.bin", "sparse.gltf"}, 100 * kMiB});
  return rows;
}

class Exhaustion : public ToolTest, public ::testing::WithParamInterface<Row> {};

TEST_P(Exhaustion, EndsWithAMessageWithinItsBounds) {
  const Row& row = GetParam();
  row.make(work);
  const Measured m = RunMeasured(work, tmp, row);
  const std::string text = m.out + m.err;
  EXPECT_EQ(m.status, row.status) << m.err;
  for (const std::string& words : row.words) EXPECT_NE(text.find(words), std::string::npos) << "'" << words << "' in:\n" << text;
  std::vector<std::string> left;
  for (const std::string& n : Names(work)) {
    if (n.rfind("examples", 0) != 0) left.push_back(n);
  }
  EXPECT_EQ(left, row.leftInWork);
  EXPECT_EQ(Names(tmp), std::vector<std::string>{}) << "temporaries left in TMPDIR";
  if (row.name.rfind("PositionBeyondFloat", 0) == 0) {
    EXPECT_EQ(ReadFile(Path("out.scr")), "an earlier script\n");
  }
  // The sanitizer's shadow memory and quarantine make resident sizes incomparable.
  if (!Sanitized()) {
    EXPECT_LE(m.peakResident, row.mostResident) << "peak resident bytes";
  }
  EXPECT_LE(m.peakShared, row.mostShared) << "peak bytes of memory files";
}

INSTANTIATE_TEST_SUITE_P(Table, Exhaustion, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.name; });

// A camera animated past float's range: the first frame whose value overflows is named, though
// the frames are checked on several threads, and every frame before it is written.
TEST_F(ToolTest, TheFirstFrameThatOverflowsIsNamed) {
  const float data[] = {0.0f, 10000.0f, 0.0f, 0.0f, 0.0f, 3.4e38f, 0.0f, 0.0f};
  WriteFile(Path("grow.bin"), std::string(reinterpret_cast<const char*>(data), sizeof data));
  WriteFile(Path("grow.gltf"), R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[1]}],
    "nodes":[{"name":"Cam","camera":0},{"name":"Rig","children":[0],"translation":[1.7e38,0,0]}],
    "cameras":[{"type":"perspective","perspective":{"yfov":0.8,"znear":0.1}}],
    "buffers":[{"byteLength":32,"uri":"grow.bin"}],
    "bufferViews":[{"buffer":0,"byteLength":8},{"buffer":0,"byteOffset":8,"byteLength":24}],
    "accessors":[{"bufferView":0,"componentType":5126,"count":2,"type":"SCALAR","min":[0],"max":[10000]},
                 {"bufferView":1,"componentType":5126,"count":2,"type":"VEC3"}],
    "animations":[{"channels":[{"sampler":0,"target":{"node":0,"path":"translation"}}],
                   "samplers":[{"input":0,"output":1}]}]})");
  const RunResult all = Tool({"export", "grow.gltf", "out.scr", "--fps", "30"});
  EXPECT_EQ(all.status, 1);
  const std::string prefix = "tolvarin: error: camera 'Rig/Cam' at frame ";
  const std::size_t at = all.err.find(prefix);
  ASSERT_NE(at, std::string::npos) << all.err;
  const long long frame = std::stoll(all.err.substr(at + prefix.size()));
  EXPECT_GT(frame, 65536) << "past the first of the threads' chunks";
  EXPECT_NE(all.err.find("the position x the script would get is inf"), std::string::npos) << all.err;
  EXPECT_FALSE(fs::exists(Path("out.scr")));
  const RunResult before = Tool({"export", "grow.gltf", "out.scr", "--fps", "30", "--frames", "0:" + std::to_string(frame - 1)});
  EXPECT_EQ(before.status, 0) << before.err;
}

// SIGTERM while the reader child works: the tool ends with 143 and the child is gone with it.
TEST_F(ToolTest, TheReaderChildEndsWithTheTool) {
  // One changed byte makes the Collada reader grow a list until its memory bound, for seconds.
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execl(TOLVARIN_EXE, TOLVARIN_EXE, "cameras", TOLVARIN_SOURCE_DIR "/tests/data/formats/memory-bomb.dae", nullptr);
    _exit(127);
  }
  const fs::path children = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
  pid_t child = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (child == 0 && std::chrono::steady_clock::now() < deadline) {
    std::ifstream(children) >> child;
    if (child == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_NE(child, 0) << "the tool started no reader";
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 143) << status;
  // Reparented and reaped once killed; a zombie or a running reader would stay listed.
  const fs::path stat = "/proc/" + std::to_string(child) + "/stat";
  while (fs::exists(stat) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(fs::exists(stat)) << "the reader " << child << " outlived the tool";
}

} // namespace
} // namespace clitest
