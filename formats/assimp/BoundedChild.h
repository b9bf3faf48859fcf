#pragma once
// Running untrusted work (assimp on a file) in a child process with a bound on its memory and
// time, so that a damaged file cannot take the machine: one changed byte of a Collada file makes
// assimp 5.2.5 append to a list until memory is gone. The child's bytes come back over a pipe.
//
// Bounds: the child's address space may grow by `memoryBytes` over what it inherits
// (RLIMIT_AS), and it may use `cpuSeconds` of processor time (RLIMIT_CPU); the parent also
// ends it after `wallSeconds`. AddressSanitizer reserves terabytes of address space at start,
// which an address-space limit would break, so in an ASan build the parent instead reads the
// child's resident size every few milliseconds and ends it when that has grown by memoryBytes
// over the parent's own at the fork (shadow memory included, so the bound is looser). The
// parent's own limits and signal handling are not touched; the child is always reaped, killed by
// the parent's SIGINT/SIGTERM handlers (base::RegisteredChild) and by the kernel when the
// forking thread ends (PR_SET_PDEATHSIG).
//
// The work must not rely on other threads of the caller: only the forking thread exists in the
// child.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "base/Result.h"

namespace assimp {

struct ChildLimits {
  std::uint64_t memoryBytes = 0;
  int cpuSeconds = 0;
  int wallSeconds = 0;
};

/// The bounds a scene file is read under: the smaller of 2 GiB and half the physical memory,
/// 30 s of processor time, 60 s on the clock.
ChildLimits DefaultLimits();

/// Runs work in a child process under limits and returns the bytes it made. An Error saying what
/// stopped the child otherwise: "the reader ran out of memory (limit 2 GiB)", "the reader took
/// longer than 30 s", "the reader crashed (signal 11, Segmentation fault)". work runs only in the
/// child; it may throw std::bad_alloc (out of memory), nothing else.
base::Result<std::vector<std::uint8_t>> RunBounded(const std::function<std::vector<std::uint8_t>()>& work,
                                                      const ChildLimits& limits);

/// In the work of RunBounded: sends bytes as the whole reply and ends the child at once, without
/// returning to free what the work holds (a reader's scene: the child's end frees it all). Outside
/// such a child, false, and nothing is sent.
bool SendReply(std::span<const std::uint8_t> bytes);

/// "2 GiB", "512 MiB".
std::string MemoryText(std::uint64_t bytes);

} // namespace assimp
