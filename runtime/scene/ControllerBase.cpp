/*
 * Takes a dying controller out of its holder and derives time ranges from the end keys.
 */
#include "runtime/scene/ControllerBase.h"

namespace runtime {

ControllerBase::~ControllerBase() { LeaveHolder(this); }

Interval ControllerBase::GetTimeRange(DWORD flags) {
  (void)flags;
  const int n = NumKeys();
  if (n == 0) return {};
  return {KeyTime(0), KeyTime(n - 1)};
}

} // namespace runtime
