/*
 * Runs programs with posix_spawn and, on top of that, drives a terminal through the tmux command
 * line. No connection to tmux is held: a pane operation is a fresh tmux client run against the
 * pane's socket, through Tmux and RunProgram. Exit status and standard error bypass tmux; the
 * shell command built in the constructor leaves them as files in dir_, where WaitForExit and
 * Stderr read them. Waiting is polling every 20 ms against a steady-clock deadline.
 */
#include "TmuxPane.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace dialogtest {
namespace {

// Makes one shell word. A single quote closes the quoting, adds an escaped quote and reopens it:
// it's becomes 'it'\''s'.
std::string Quoted(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The result ends in exactly one newline, even for an empty screen. Spaces ending earlier rows
// stay: "a \nb \n\n" gives "a \nb\n".
std::string TrimTrailingBlankLines(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text + "\n";
}

} // namespace

// argv must name at least the program, as args[0] is what gets looked up. A pipe or spawn that
// fails leaves status at -1.
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& dir) {
  int out[2];
  // Close-on-exec keeps the raw pipe ends out of children, also those spawned by other threads; a
  // stray write end would hold off end of file. The copies made by dup2 do not carry the flag.
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // A test run inside tmux must not talk to that tmux.
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::string(*e).rfind("TMUX", 0) != 0) env.emplace_back(*e);
  // Pointers are taken only once env is complete, since its growth can move the strings.
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent's own write end must go first, or the read loop would never see end of file.
  close(out[1]);
  ProgramRun run;
  if (spawned != 0) {
    close(out[0]);
    return run;
  }
  char buffer[4096];
  // Reads to the end before waiting: a child blocked on a full pipe would never exit.
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) run.out.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // Follows the shell's convention: a program killed by signal 9 gives 137.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

bool TmuxAvailable() {
  static const bool available = RunProgram({"tmux", "-V"}).status == 0;
  return available;
}

TmuxPane::TmuxPane(const std::filesystem::path& dir, const std::vector<std::string>& argv, int cols, int rows,
                   bool ignoreHangUp)
    : dir_(dir) {
  static std::atomic<int> serial{0};
  // The process id separates test processes, the serial number the panes within one.
  socket_ = "tolvarin-dialog-test-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
  const std::filesystem::path config = dir / "tmux.conf";
  // The temporary stream closes at the end of the statement, so the file is complete before tmux
  // reads it. remain-on-exit keeps the last screen readable.
  std::ofstream(config) << "set -g status off\nset -g remain-on-exit on\nset -g default-terminal screen\n";
  // The shell waits for the program and keeps its exit status: tmux may take a long time to
  // learn it of a pane's own process.
  std::string command =
      std::string(ignoreHangUp ? "trap '' HUP; " : "") + "cd " + Quoted(dir.string()) + " && env LC_ALL=C.UTF-8";
  for (const std::string& word : argv) command += " " + Quoted(word);
  // The rename makes exit.txt appear with its content complete, so WaitForExit cannot read a
  // half-written status.
  command += " 2>stderr.txt; echo $? >exit.part; mv exit.part exit.txt";
  started_ = Tmux({"-f", config.string(), "new-session", "-d", "-x", std::to_string(cols), "-y", std::to_string(rows),
                   "-s", "test", command})
                 .status == 0;
  if (started_) shell_ = std::atoi(Tmux({"display-message", "-p", "-t", "test", "#{pane_pid}"}).out.c_str());
}

// The negative id signals the shell's whole process group. Without the check for a positive
// shell_, an id of 0 would signal the test's own group.
TmuxPane::~TmuxPane() {
  if (!started_) return;
  // A program that ignores the hang-up would outlive its server.
  if (shell_ > 0 && !std::filesystem::exists(dir_ / "exit.txt")) kill(-shell_, SIGKILL);
  (void)Tmux({"kill-server"});
}

ProgramRun TmuxPane::Tmux(std::vector<std::string> args) const {
  args.insert(args.begin(), {"tmux", "-L", socket_});
  return RunProgram(args, dir_);
}

std::string TmuxPane::Screen(bool attributes) const {
  std::vector<std::string> args{"capture-pane", "-p", "-t", "test"};
  if (attributes) args.push_back("-e");
  return TrimTrailingBlankLines(Tmux(args).out);
}

std::string TmuxPane::History() const { return Tmux({"capture-pane", "-p", "-S", "-", "-t", "test"}).out; }

// With whole, text must have the form Screen returns, ending in one newline. A zero timeout
// returns nullopt without looking.
std::optional<std::string> TmuxPane::WaitFor(const std::string& text, bool whole,
                                             std::chrono::milliseconds timeout) const {
  const auto until = std::chrono::steady_clock::now() + timeout;
  std::string screen;
  while (std::chrono::steady_clock::now() < until) {
    screen = Screen();
    if (whole ? screen == text : screen.find(text) != std::string::npos) return screen;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

void TmuxPane::Keys(const std::vector<std::string>& keys) const {
  std::vector<std::string> args{"send-keys", "-t", "test"};
  args.insert(args.end(), keys.begin(), keys.end());
  (void)Tmux(args);
}

void TmuxPane::Type(const std::string& text) const { (void)Tmux({"send-keys", "-t", "test", "-l", text}); }

// The unsigned char matters: a negative char would be sign-extended and print as ffffffff, cut to
// "ff" only by the buffer size. Escape and "[" become 1b and 5b.
void TmuxPane::SendBytes(const std::string& bytes) const {
  std::vector<std::string> args{"send-keys", "-t", "test", "-H"};
  for (const unsigned char c : bytes) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", c);
    args.emplace_back(hex);
  }
  (void)Tmux(args);
}

void TmuxPane::Resize(int cols, int rows) const {
  (void)Tmux({"resize-window", "-t", "test", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

void TmuxPane::Close() const { (void)Tmux({"kill-pane", "-t", "test"}); }

// A missing file just fails the extraction and is tried again. tmux is not asked, so this also
// works after Close.
std::optional<int> TmuxPane::WaitForExit(std::chrono::milliseconds timeout) const {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < until) {
    int status = -1;
    if (std::ifstream(dir_ / "exit.txt") >> status) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

std::string TmuxPane::Stderr() const {
  std::ifstream in(dir_ / "stderr.txt");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

} // namespace dialogtest
