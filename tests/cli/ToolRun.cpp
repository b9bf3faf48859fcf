#include "ToolRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace clitest {

RunResult Run(const fs::path& dir, const std::string& program, const std::vector<std::string>& args,
              long long fileSizeLimit) {
  int outPipe[2], errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) return {};
  std::vector<std::string> argv0{program};
  argv0.insert(argv0.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv0) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (fileSizeLimit >= 0) {
      // Ignored, the signal lets the write fail with EFBIG instead of killing the tool.
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  RunResult result;
  // Both streams at once, so that neither pipe fills up while the other is read.
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  while (open > 0 && poll(fds, 2, -1) > 0) {
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), dir).string()] = ReadFile(entry.path());
  }
  return files;
}

bool ValidatorAvailable() {
  static const bool available = std::system("command -v node >/dev/null 2>&1") == 0 &&
                                fs::exists(fs::path(TOLVARIN_TOOLS) / "node_modules/gltf-validator/package.json");
  return available;
}

RunResult Validate(const fs::path& file) {
  static const std::string node = [] {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
      if (!dir.empty() && access((fs::path(dir) / "node").c_str(), X_OK) == 0) return (fs::path(dir) / "node").string();
    }
    return std::string("node");
  }();
  return clitest::Run(file.parent_path(), node, {(fs::path(TOLVARIN_TOOLS) / "validate-gltf.mjs").string(), file.string()});
}

void ToolTest::SetUp() {
  std::string pattern = (fs::path(::testing::TempDir()) / "tolvarin-cli-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  root = pattern;
  work = root / "work";
  fs::create_directories(work / "examples");
  for (const char* name : {"terrain.gltf", "flight.scr"}) {
    fs::copy_file(fs::path(TOLVARIN_EXAMPLES) / name, work / "examples" / name);
  }
}

void ToolTest::TearDown() {
  std::error_code ec;
  fs::remove_all(root, ec);
}

RunResult ToolTest::Tool(const std::vector<std::string>& args, long long fileSizeLimit) const {
  return clitest::Run(work, TOLVARIN_EXE, args, fileSizeLimit);
}

} // namespace clitest
