#pragma once
// Key ranges of animation trees.
#include "host/sdk/Animatable.h"

namespace runtime {

/// The union of GetTimeRange(TIMERANGE_KEYS) over root and everything EnumAnimTree visits below
/// it with the given scope; the empty interval when nothing has keys.
Interval KeyRange(Animatable& root, int scope = SCOPE_ALL);

} // namespace runtime
