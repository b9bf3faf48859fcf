#pragma once
// Class identifiers of the runtime's own classes. The keyed TCB controller classes are the host's
// (host/sdk/Types.h); these are the other classes a scene is built from. First parts carry the
// prefix 0x7E57 so that they cannot meet a plug-in's identifiers.
#include "host/sdk/Types.h"

namespace runtime {

inline constexpr Class_ID PRS_CONTROL_CLASS_ID{0x7E570001, 0};
inline constexpr Class_ID SAMPLED_FLOAT_CLASS_ID{0x7E570011, 0};
inline constexpr Class_ID SAMPLED_POSITION_CLASS_ID{0x7E570012, 0};
inline constexpr Class_ID SAMPLED_ROTATION_CLASS_ID{0x7E570013, 0};
inline constexpr Class_ID SAMPLED_SCALE_CLASS_ID{0x7E570014, 0};
inline constexpr Class_ID CAMERA_OBJECT_CLASS_ID{0x7E570021, 0};
inline constexpr Class_ID PLAIN_OBJECT_CLASS_ID{0x7E570031, 0};
inline constexpr Class_ID NODE_CLASS_ID{0x7E570041, 0};

} // namespace runtime
