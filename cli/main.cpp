// tolvarin: the host application on the command line. It loads scene files into the host
// runtime, loads the module Tolvarin.dle as the host does and answers its dialogs from the flags.
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "base/Signals.h"
#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "cli/MemoryShortfall.h"
#include "cli/Options.h"
#include "cli/StandardOutput.h"
#include "cli/Text.h"

namespace {

/// The command's status, once what it wrote to standard output has arrived.
int Finished(int status) {
  if (const base::Status out = cli::FinishStandardOutput(); !out) {
    std::fprintf(stderr, "tolvarin: error: %s\n", out.error().message.c_str());
    return status == cli::kSuccess ? cli::kFailure : status;
  }
  return status;
}

} // namespace

int main(int argc, char** argv) {
  cli::GuardStandardStreams();
  base::RemoveTemporariesOnSignals();
  cli::HandleInterrupts();
  // Whatever a command meets, the process ends with a status and a message: never with an
  // exception. Running out of memory gets a text that needs none.
  try {
    const cli::ParseOutcome parsed = cli::ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.exitCode >= 0) {
      std::fputs(parsed.out.c_str(), stdout);
      std::fputs(parsed.err.c_str(), stderr);
      return Finished(parsed.exitCode);
    }
    return Finished(cli::RunCommand(parsed.parsed));
  } catch (const std::bad_alloc&) {
    std::fputs(cli::kOutOfMemoryText, stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tolvarin: error: %s\n", cli::Printable(e.what()).c_str());
  } catch (...) {
    std::fputs("tolvarin: error: the command stopped on an unexpected failure\n", stderr);
  }
  return cli::kFailure;
}
