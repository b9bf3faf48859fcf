/*
 * The first Enter gives the thread its own locale and then creates or resumes the curses screen;
 * nested calls only raise depth_. The matching last Leave blanks and leaves the screen, puts the
 * locale back and then runs the deferred jobs. The screen object outlives the turn for reuse, and
 * End deletes it. Read blocks on get_wch and turns what arrives into one InputEvent, relying on
 * the raw, keypad and mouse modes set when the screen was created.
 */
#include "runtime/ui/TerminalSession.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>
#include <utility>

#include "runtime/ui/Curses.h"

namespace runtime::ui {
namespace {

// Long enough for the rest of an escape sequence to arrive over a slow link, short enough that
// Escape answers at once.
constexpr int kEscapeDelayMs = 50;

SCREEN* ScreenOf(void* screen) { return static_cast<SCREEN*>(screen); }

// The key of a function-key code of get_wch.
InputEvent FromKeyCode(wint_t code) {
  using Kind = KeyPress::Kind;
  InputEvent event{InputEvent::Type::Key, {}, 0, 0, 0};
  switch (code) {
  case KEY_UP: event.key = KeyPress::Of(Kind::Up); break;
  case KEY_DOWN: event.key = KeyPress::Of(Kind::Down); break;
  case KEY_LEFT: event.key = KeyPress::Of(Kind::Left); break;
  case KEY_RIGHT: event.key = KeyPress::Of(Kind::Right); break;
  case KEY_PPAGE: event.key = KeyPress::Of(Kind::PageUp); break;
  case KEY_NPAGE: event.key = KeyPress::Of(Kind::PageDown); break;
  case KEY_HOME: event.key = KeyPress::Of(Kind::Home); break;
  case KEY_END: event.key = KeyPress::Of(Kind::End); break;
  case KEY_BACKSPACE: event.key = KeyPress::Of(Kind::Backspace); break;
  case KEY_DC: event.key = KeyPress::Of(Kind::Delete); break;
  case KEY_BTAB: event.key = KeyPress::Of(Kind::BackTab); break;
  case KEY_ENTER: event.key = KeyPress::Of(Kind::Enter); break;
  case KEY_RESIZE: event.type = InputEvent::Type::Resize; break;
  case KEY_MOUSE: {
    MEVENT mouse{};
    event.type = InputEvent::Type::None;
    // A mouse report that cannot be fetched, or that has none of the buttons tested below, stays
    // None.
    if (getmouse(&mouse) != OK) break;
    event.row = mouse.y;
    event.col = mouse.x;
    if (mouse.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED)) {
      event.type = InputEvent::Type::Click;
    } else if (mouse.bstate & BUTTON4_PRESSED) {
      event.type = InputEvent::Type::Wheel;
      // Button 4 is the wheel turned up, hence the negative count.
      event.lines = -1;
    } else if (mouse.bstate & BUTTON5_PRESSED) {
      event.type = InputEvent::Type::Wheel;
      event.lines = 1;
    }
    break;
  }
  default: event.type = InputEvent::Type::None; break;
  }
  return event;
}

} // namespace

TerminalSession::~TerminalSession() { End(); }

bool TerminalSession::Enter() {
  if (depth_ > 0) {
    ++depth_;
    return true;
  }
  // This thread alone takes the environment's character set, for ncurses and wcwidth.
  locale_t base = duplocale(LC_GLOBAL_LOCALE);
  // On success newlocale takes base over, so base must not be freed separately. On failure base is
  // still valid and serves as the fallback.
  locale_t turn = base != nullptr ? newlocale(LC_CTYPE_MASK, "", base) : nullptr;
  if (turn == nullptr) turn = base; // the environment names no installed locale: keep the process's
  if (turn != nullptr) previousLocale_ = uselocale(turn);
  locale_ = turn;
  // nl_langinfo answers for the thread's current locale, so this must follow uselocale.
  unicode_ = turn != nullptr && std::string(nl_langinfo(CODESET)) == "UTF-8";

  // Buffered output goes out first, or it could land in the middle of the dialog.
  std::fflush(stdout);
  std::fflush(stderr);
  if (screen_ == nullptr) {
    // newterm returns null on failure, where initscr would end the process.
    SCREEN* made = newterm(nullptr, stdout, stdin);
    if (made == nullptr) {
      error_ = "the terminal could not be set up for the dialog";
      // The thread must leave the locale before it is freed. depth_ is still 0, so a stray Leave
      // does nothing.
      if (locale_ != nullptr) {
        uselocale(static_cast<locale_t>(previousLocale_));
        freelocale(static_cast<locale_t>(locale_));
        locale_ = nullptr;
      }
      return false;
    }
    screen_ = made;
    set_term(made);
    raw(); // Ctrl-C arrives as a key and cancels, rather than killing the tool mid-dialog
    noecho();
    // Return is not translated to a newline, which is why Read accepts both codes as Enter.
    nonl();
    keypad(stdscr, TRUE);
    set_escdelay(kEscapeDelayMs);
    // No waiting to combine press and release into a click, so a press is reported at once.
    mouseinterval(0);
    mousemask(BUTTON1_PRESSED | BUTTON1_CLICKED | BUTTON4_PRESSED | BUTTON5_PRESSED, nullptr);
  } else {
    set_term(ScreenOf(screen_));
    // endwin put the terminal back in its normal modes; this restores the curses modes set when
    // the screen was made.
    reset_prog_mode();
  }
  erase();
  refresh();
  depth_ = 1;
  return true;
}

void TerminalSession::Leave() {
  if (depth_ == 0) return;
  if (--depth_ > 0) return;
  // A blank screen before leaving: the next turn starts from nothing, not from the last dialog.
  erase();
  refresh();
  endwin();
  if (locale_ != nullptr) {
    uselocale(static_cast<locale_t>(previousLocale_));
    freelocale(static_cast<locale_t>(locale_));
    locale_ = nullptr;
  }
  // The list is emptied before the jobs run, so a job that starts a turn and defers more work does
  // not change the vector being walked. With depth_ at 0, a job's own AfterScreen call outside a
  // turn runs at once.
  std::vector<std::function<void()>> jobs = std::exchange(deferred_, {});
  for (const auto& job : jobs) job();
}

void TerminalSession::AfterScreen(std::function<void()> job) {
  if (depth_ > 0) {
    deferred_.push_back(std::move(job));
  } else {
    job();
  }
}

void TerminalSession::End() {
  while (depth_ > 0) Leave();
  if (screen_ != nullptr) {
    set_term(ScreenOf(screen_));
    endwin();
    delscreen(ScreenOf(screen_));
    screen_ = nullptr;
  }
}

InputEvent TerminalSession::Read() {
  using Kind = KeyPress::Kind;
  wint_t c = 0;
  // Cleared so that an old EINTR is not taken for an interruption of this read. An interrupted
  // read gives None, any other failure Closed.
  errno = 0;
  const int got = get_wch(&c);
  if (got == ERR) return {errno == EINTR ? InputEvent::Type::None : InputEvent::Type::Closed, {}, 0, 0, 0};
  if (got == KEY_CODE_YES) return FromKeyCode(c);
  InputEvent event{InputEvent::Type::Key, {}, 0, 0, 0};
  switch (c) {
  case L'\t': event.key = KeyPress::Of(Kind::Tab); return event;
  case L'\r':
  case L'\n': event.key = KeyPress::Of(Kind::Enter); return event;
  case 0x08:
  case 0x7F: event.key = KeyPress::Of(Kind::Backspace); return event;
  case 0x03: event.key = KeyPress::Of(Kind::Escape); return event; // Ctrl-C
  case 0x0C: event.type = InputEvent::Type::Redraw; return event;  // Ctrl-L
  case 0x1B: {
    // Escape alone, Alt with a key, or a sequence ncurses does not know (skipped).
    nodelay(stdscr, TRUE);
    // Input does not block here, so a lone Escape finds nothing waiting.
    wint_t next = 0;
    const int more = get_wch(&next);
    if (more == OK && (next == L'[' || next == L'O')) {
      wint_t rest = 0;
      // Reads up to the final byte, 0x40 to 0x7E: after "ESC [", the rest "25~" ends at '~'.
      // Running out of input ends it too.
      while (get_wch(&rest) == OK && !(rest >= 0x40 && rest <= 0x7E)) {
      }
      // Blocking must be restored on both paths, or the next Read would fail for lack of input and
      // report Closed.
      nodelay(stdscr, FALSE);
      return {};
    }
    nodelay(stdscr, FALSE);
    if (more == OK && next >= 0x20 && next != 0x7F) {
      // Escape followed by 'a' becomes 'a' with the second argument true; a control or function
      // key after Escape is dropped and plain Escape is reported.
      event.key = KeyPress::Char(static_cast<wchar_t>(next), true);
    } else {
      event.key = KeyPress::Of(Kind::Escape);
    }
    return event;
  }
  default:
    // Control characters not handled above give None.
    if (c < 0x20) return {};
    event.key = KeyPress::Char(static_cast<wchar_t>(c));
    return event;
  }
}

// Outside a turn the curses sizes do not describe a live screen, so both sizes are 0.
int TerminalSession::Rows() const { return depth_ > 0 ? LINES : 0; }
int TerminalSession::Cols() const { return depth_ > 0 ? COLS : 0; }

void TerminalSession::ForceRedraw() { clearok(curscr, TRUE); }

void TerminalSession::Beep() { beep(); }

} // namespace runtime::ui
