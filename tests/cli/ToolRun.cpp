/*
 * Starts programs as child processes, collects what they print and how they end, and gives each
 * test a scratch folder to run them in. ToolTest::Tool and Sh add TMPDIR and go through Run, Sh by
 * way of Shell. Run forks, sets up streams and limits in the child, serves all pipes in one poll
 * loop and then reaps the child, so it returns only after the program has ended. The file helpers
 * read and write bytes unchanged, and the listings use paths relative to the folder they are
 * given.
 */
#include "tests/support/TestFiles.h"
#include "ToolRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

extern char** environ;

namespace clitest {

RunResult Run(const fs::path& dir, const std::string& program, const std::vector<std::string>& args,
              const RunOptions& options) {
  int outPipe[2], errPipe[2], inPipe[2] = {-1, -1};
  // Close-on-exec leaves the program only the copies dup2 puts at 0, 1 and 2. Otherwise it would
  // inherit the write end of its own input pipe and never see end of file. If a pipe cannot be
  // made, the status stays -1, which no finished process yields.
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) return {};
  if (options.input && pipe2(inPipe, O_CLOEXEC) != 0) return {};
  std::vector<std::string> argv0{program};
  argv0.insert(argv0.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of argv0, so that vector must not change from here until
  // execve. The same holds for env0 below.
  for (std::string& a : argv0) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env0;
  for (char** e = environ; *e != nullptr; ++e) env0.emplace_back(*e);
  env0.insert(env0.end(), options.environment.begin(), options.environment.end());
  std::vector<char*> env;
  for (std::string& e : env0) env.push_back(e.data());
  env.push_back(nullptr);

  const pid_t pid = fork();
  // The child never returns from this branch: it becomes the program or leaves by _exit, which
  // skips the exit handlers and stream buffers copied from the test process.
  if (pid == 0) {
    if (options.input) {
      dup2(inPipe[0], 0);
    } else {
      const int null = open("/dev/null", O_RDONLY);
      dup2(null, 0);
    }
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    // An ignored signal stays ignored across execve, so the default is restored for the program
    // whatever the test process has set.
    signal(SIGPIPE, SIG_DFL);
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (options.fileSizeLimit >= 0) {
      // Ignored, the signal lets the write fail with EFBIG instead of killing the tool.
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.addressSpaceLimit >= 0) {
      const rlimit limit{static_cast<rlim_t>(options.addressSpaceLimit), static_cast<rlim_t>(options.addressSpaceLimit)};
      setrlimit(RLIMIT_AS, &limit);
    }
    execve(program.c_str(), argv.data(), env.data());
    _exit(127);
  }
  // read reports end of file only once every write end is closed. With these copies open the loop
  // below would never finish.
  close(outPipe[1]);
  close(errPipe[1]);
  if (options.input) close(inPipe[0]);
  RunResult result;
  // All streams at once, so that no pipe fills up while another is served.
  pollfd fds[3] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}, {options.input ? inPipe[1] : -1, POLLOUT, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  std::size_t fed = 0;
  if (options.input && options.input->empty()) {
    close(inPipe[1]);
    fds[2].fd = -1;
  }
  // Counts the two output pipes only, so a program that ends without reading all its input still
  // ends the loop.
  int open = 2;
  while (open > 0 && poll(fds, 3, -1) > 0) {
    for (int i = 0; i < 2; ++i) {
      // A hang-up sets revents unasked; read then returns 0 and the pipe is closed. poll skips
      // entries whose descriptor is negative.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
    // An event without POLLOUT means the reader is gone, and the -1 closes the pipe. Otherwise fed
    // advances by what write took, and closing after the last byte gives the program its end of
    // file.
    if (fds[2].fd >= 0 && fds[2].revents != 0) {
      const ssize_t n = (fds[2].revents & POLLOUT) != 0
                            ? write(fds[2].fd, options.input->data() + fed, std::min<std::size_t>(options.input->size() - fed, 1 << 16))
                            : -1;
      if (n > 0) fed += static_cast<std::size_t>(n);
      if (n < 0 || fed == options.input->size()) {
        close(fds[2].fd);
        fds[2].fd = -1;
      }
    }
  }
  if (fds[2].fd >= 0) close(fds[2].fd);
  int status = 0;
  waitpid(pid, &status, 0);
  // A program killed by SIGKILL (9) gives 137; one that execve could not start gives 127.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

RunResult Run(const fs::path& dir, const std::string& program, const std::vector<std::string>& args,
              long long fileSizeLimit) {
  RunOptions options;
  options.fileSizeLimit = fileSizeLimit;
  return Run(dir, program, args, options);
}

RunResult Shell(const fs::path& dir, const std::string& line, const RunOptions& options) {
  RunOptions withPath = options;
  const char* path = std::getenv("PATH");
  withPath.environment.push_back("PATH=" + fs::path(TOLVARIN_EXE).parent_path().string() + ":" +
                                 (path ? path : "/usr/bin:/bin"));
  return Run(dir, "/bin/bash", {"-o", "pipefail", "-c", line}, withPath);
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  // A file that cannot be opened gives an empty string, just as an empty file does.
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
    // Folders are left out, so a new empty folder shows in Names but not here.
    if (entry.is_regular_file()) files[fs::relative(entry.path(), dir).string()] = ReadFile(entry.path());
  }
  return files;
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) names.push_back(fs::relative(entry.path(), dir).string());
  // Directory iteration has no fixed order; sorting makes the lists comparable.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> OptionsOfHelp(const std::string& help) {
  std::set<std::string> options;
  // Without an "Examples:" heading find gives npos, and the whole text is searched.
  const std::string table = help.substr(0, help.find("Examples:"));
  // The second group leaves out the separator: "-o, --output FILE" yields "--output".
  const std::regex option("(^|[ ,])(--[a-z][a-z-]*)");
  for (auto it = std::sregex_iterator(table.begin(), table.end(), option); it != std::sregex_iterator(); ++it) {
    options.insert((*it)[2]);
  }
  options.erase("--help");
  return {options.begin(), options.end()};
}

// Answers from how this test code itself is compiled: GCC defines the macro, Clang answers through
// __has_feature.
bool Sanitized() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

void ToolTest::SetUp() {
  root = testsupport::MakeTempFolder("cli");
  ASSERT_FALSE(root.empty()) << "cannot make a scratch folder";
  // tmp lies beside work, not in it, so temporary files never show in a Snapshot of work.
  work = root / "work";
  tmp = root / "tmp";
  fs::create_directories(work / "examples");
  fs::create_directories(tmp);
  for (const char* name : {"terrain.gltf", "flight.scr"}) {
    fs::copy_file(fs::path(TOLVARIN_EXAMPLES) / name, work / "examples" / name);
  }
}

void ToolTest::TearDown() { testsupport::RemoveFolder(root.string()); }

RunResult ToolTest::Tool(const std::vector<std::string>& args, long long fileSizeLimit) const {
  RunOptions options;
  options.fileSizeLimit = fileSizeLimit;
  return Tool(args, std::move(options));
}

RunResult ToolTest::Tool(const std::vector<std::string>& args, RunOptions options) const {
  options.environment.push_back("TMPDIR=" + tmp.string());
  return clitest::Run(work, TOLVARIN_EXE, args, options);
}

RunResult ToolTest::Sh(const std::string& line, RunOptions options) const {
  options.environment.push_back("TMPDIR=" + tmp.string());
  return clitest::Shell(work, line, options);
}

} // namespace clitest
