#pragma once
// The values an export will write, computed before it writes them: the module prints what the
// sampling gives, and a scene can hold transforms whose samples overflow (a position near the
// largest float, a target beyond it), which would print as "inf" or "nan" in a script that
// reads back as garbage. The samples are taken exactly as the module's walk takes them, on several
// threads where the node offers ConcurrentSampling, as the module's export does.
#include <string>

#include "host/geometry/Interval.h"
#include "runtime/scene/Node.h"
#include "base/Result.h"

namespace cli {

/// What the export writes of each frame.
struct SampledValues {
  bool classic = false;       ///< target point and bank in degrees instead of heading and pitch
  bool focalLength = false;   ///< classic only: the focal length from the field of view
};

/// Samples camera at every frame of ticks (one frame of ticksPerFrame apart, from its start) as the
/// export does; an Error naming the camera, the first frame whose value is not finite, the value's
/// name and the value.
base::Status CheckSamplesFinite(runtime::Node& camera, const std::string& name, Interval ticks, int ticksPerFrame,
                                   const SampledValues& values);

} // namespace cli
