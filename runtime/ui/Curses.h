#pragma once
// ncurses with its wide-character functions, for the terminal operator's sources only: the
// macros it defines (OK, ERR, TRUE, timeout, clear, ...) must stay out of every other file, and
// it comes after the runtime's headers, whose TRUE and FALSE it would otherwise replace.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>
