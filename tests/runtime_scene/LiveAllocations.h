#pragma once
// A count of the blocks this test program has allocated with operator new and not yet deleted,
// across the runtime's library too (the program replaces the global operator new and delete).
// It makes a leak a test failure in every build, not only under AddressSanitizer.
#include <functional>

namespace runtime::testing {

/// Blocks allocated with operator new and not yet deleted.
long LiveAllocations();

/// Runs body twice (the first run fills whatever caches the code keeps for good) and expects the
/// second to leave as many live blocks as it found.
void ExpectNoLeak(const std::function<void()>& body);

}  // namespace runtime::testing
