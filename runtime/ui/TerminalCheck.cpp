// Whether a terminal session can run, apart from the session: terminfo's header defines its
// capability names (lines, columns, ...) as macros, which must not meet other code.
#include "runtime/ui/TerminalSession.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "runtime/ui/Curses.h"
#include <ncursesw/term.h>

namespace runtime::ui {

base::Status TerminalSession::Check() {
  if (isatty(STDIN_FILENO) == 0) return base::Error{"standard input is not a terminal"};
  if (isatty(STDOUT_FILENO) == 0) return base::Error{"standard output is not a terminal"};
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == 0) return base::Error{"TERM is not set"};
  int status = 0;
  TERMINAL* const before = cur_term;
  if (setupterm(type, STDOUT_FILENO, &status) != OK) {
    return base::Error{std::string("the terminal type '") + type + "' is not in the terminfo database"};
  }
  // Only the look-up was wanted: the description read for it goes again.
  del_curterm(set_curterm(before));
  return {};
}

} // namespace runtime::ui
