#pragma once
// The end of standard output: every command checks that what it wrote there arrived, so that
// `tolvarin cameras scene.glb >/dev/full` fails with the reason instead of exiting 0.
#include <string>

#include "base/Result.h"

namespace cli {

/// Gives every standard stream that the tool was started without (`>&-`) a descriptor that
/// refuses what it is used for, before anything opens a file: else the first file opened would
/// take its number and get the tool's messages. Writes to a closed standard output then fail, and
/// say that it is closed. Call first thing.
void GuardStandardStreams();

/// "cannot write to standard output: No space left on device", or "...: it is closed".
std::string StandardOutputFailure(int error);

/// Records that a write to standard output through stdio failed with error (errno), so that
/// FinishStandardOutput gives that reason once the stream's error flag is all that is left of it.
void NoteStandardOutputFailure(int error);

/// Flushes and closes standard output once the command is done. Ends the process quietly, as a
/// program killed by SIGPIPE, when the reader has gone (EndOnClosedOutput); an Error with the
/// reason when anything written did not arrive.
base::Status FinishStandardOutput();

} // namespace cli
