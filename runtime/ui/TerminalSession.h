#pragma once
// The terminal the terminal operator draws on and reads from: ncurses on standard input and
// output.
//
// The screen is up only for a turn: a dialog or a message box. The first turn starts ncurses,
// the end of the outermost turn leaves it (endwin), so the terminal is in its normal mode while
// the module works, and whenever an error or an exception ends a turn; the destructor ends
// ncurses for good. During a turn the calling thread alone uses the character set of the
// environment (LC_CTYPE, through uselocale), so that the rest of the process keeps its locale.
// One session per process at a time; the user-interface thread only.
#include <functional>
#include <string>
#include <vector>

#include "base/Result.h"
#include "runtime/ui/DialogController.h"

namespace runtime::ui {

/// What the person did at the terminal. Rows and columns are the screen's cells.
struct InputEvent {
  /// Closed: the terminal gives no more input (it hung up); the person cannot answer.
  enum class Type { None, Key, Click, Wheel, Resize, Redraw, Closed };
  Type type = Type::None;
  KeyPress key;
  int row = 0;
  int col = 0;
  /// Wheel only: lines to scroll, positive downwards.
  int lines = 0;
};

class TerminalSession {
public:
  TerminalSession() = default;
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  /// Whether a session can run here: standard input and output are terminals and TERM names a
  /// terminal type that the terminfo database knows. The error says which of these is missing.
  static base::Status Check();

  /// Starts a turn: brings the screen up (starting ncurses the first time). False, with Error(),
  /// when the terminal cannot be set up; the turn has then not begun.
  bool Enter();
  /// Ends a turn; the outermost one leaves the screen and then runs what AfterScreen deferred.
  void Leave();
  bool Active() const { return depth_ > 0; }
  /// Runs job now when no turn is on, else right after the screen has been left.
  void AfterScreen(std::function<void()> job);
  const std::string& Error() const { return error_; }

  /// Waits for the next key, click, wheel step or resize (during a turn only).
  InputEvent Read();
  int Rows() const;
  int Cols() const;
  /// Whether the terminal's character set is Unicode; without it texts are drawn in ASCII.
  bool Unicode() const { return unicode_; }
  /// Draws everything again at the next refresh, for Ctrl-L.
  void ForceRedraw();
  void Beep();

private:
  void End();

  void* screen_ = nullptr; // ncurses' SCREEN
  void* locale_ = nullptr; // the turn's locale_t
  void* previousLocale_ = nullptr;
  int depth_ = 0;
  bool unicode_ = false;
  std::string error_;
  std::vector<std::function<void()>> deferred_;
};

/// One turn, ended however the scope is left.
class ScreenTurn {
public:
  explicit ScreenTurn(TerminalSession& session) : session_(session), entered_(session.Enter()) {}
  ~ScreenTurn() {
    if (entered_) session_.Leave();
  }
  ScreenTurn(const ScreenTurn&) = delete;
  ScreenTurn& operator=(const ScreenTurn&) = delete;
  bool Entered() const { return entered_; }

private:
  TerminalSession& session_;
  bool entered_;
};

} // namespace runtime::ui
