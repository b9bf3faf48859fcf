#pragma once
// Global host functions, defined by the host's core library.
#include "host/geometry/Interval.h"
#include "host/win32/Windows.h"

/// Ticks per frame at the scene's frame rate (4800 ticks a second).
int GetTicksPerFrame();
/// Start and end of the scene's animation range, in ticks.
TimeValue GetAnimStart();
TimeValue GetAnimEnd();
/// Saves the animate mode and switches it off; ResumeAnimate restores the saved mode. They nest.
void SuspendAnimate();
void ResumeAnimate();
/// Switches animate mode on or off: while on, setting a value makes a key.
void AnimateOn();
void AnimateOff();
BOOL IsAnimating();
/// Places child at the centre of parent.
BOOL CenterWindow(HWND child, HWND parent);
/// Reports a failed internal consistency check at line of source file.
void assert1(int line, const char* file);
