#pragma once
// A command running in a tmux pane of fixed size on a tmux server of its own (a private socket),
// so that tests in parallel and anyone else's tmux sessions never meet. The test reads the
// screen and types as a person at that terminal would.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dialogtest {

/// What a finished program gave: its exit status, and its standard output and error together.
struct ProgramRun {
  int status = -1;
  std::string out;
};
/// Runs a program (looked up in PATH) with arguments in dir, standard input from /dev/null, and
/// waits for it.
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& dir = ".");

/// Whether tmux can be run here.
bool TmuxAvailable();

class TmuxPane {
public:
  /// Starts argv in dir in a detached pane of cols by rows, without a status line, with TERM
  /// "screen", the C.UTF-8 locale and standard error going to dir/stderr.txt.
  /// With ignoreHangUp, the program and the shell around it ignore SIGHUP, so that they outlive
  /// a pane that is closed under them.
  TmuxPane(const std::filesystem::path& dir, const std::vector<std::string>& argv, int cols = 100, int rows = 30,
           bool ignoreHangUp = false);
  /// Ends the pane's server and, when it has not finished, the program with the shell around it.
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  bool Started() const { return started_; }
  /// The screen's text, one line per row, trailing blank lines left out; with attributes, the
  /// escape sequences of each cell's attributes as well.
  std::string Screen(bool attributes = false) const;
  /// The lines that scrolled off the top and the screen, as text: what a program printed last
  /// stays there after tmux has noted its end on the bottom line.
  std::string History() const;
  /// Waits until the screen holds text (or equals it, with whole) and returns the last screen
  /// seen; nullopt on timeout.
  std::optional<std::string> WaitFor(const std::string& text, bool whole = false,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
  /// tmux key names ("Down", "Tab", "BTab", "Enter", "Escape", "Space") or, with literal, text.
  void Keys(const std::vector<std::string>& keys) const;
  void Type(const std::string& text) const;
  /// Bytes as the terminal would send them, for mouse reports.
  void SendBytes(const std::string& bytes) const;
  void Resize(int cols, int rows) const;
  /// Closes the pane: its terminal hangs up on the program.
  void Close() const;
  /// Waits for the program to end; its exit status, or nullopt on timeout.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
  std::string Stderr() const;

private:
  ProgramRun Tmux(std::vector<std::string> args) const;

  std::filesystem::path dir_;
  std::string socket_;
  bool started_ = false;
  /// The pane's shell, which leads the process group of the program.
  int shell_ = 0;
};

} // namespace dialogtest
