#pragma once
// Identifiers shared by the host and its plug-ins.
#include <cstdint>

#include "host/geometry/Interval.h"
#include "host/win32/Windows.h"

/// The superclass of a plug-in class: what kind of thing it is.
using SClass_ID = std::uint32_t;

/// A class identifier of two 32-bit parts (first, second); both parts take part in comparison.
class Class_ID {
public:
  constexpr Class_ID() = default;
  constexpr Class_ID(ULONG a, ULONG b) : partA(a), partB(b) {}
  constexpr ULONG PartA() const { return partA; }
  constexpr ULONG PartB() const { return partB; }
  constexpr bool operator==(const Class_ID&) const = default;

private:
  ULONG partA = 0xFFFFFFFF;
  ULONG partB = 0xFFFFFFFF;
};

// Superclasses.
inline constexpr SClass_ID NODE_SUPERCLASS_ID = 0x0001;
inline constexpr SClass_ID GEOMOBJECT_CLASS_ID = 0x0010;
inline constexpr SClass_ID CAMERA_CLASS_ID = 0x0020;
inline constexpr SClass_ID LIGHT_CLASS_ID = 0x0030;
inline constexpr SClass_ID HELPER_CLASS_ID = 0x0070;
inline constexpr SClass_ID SCENE_IMPORT_CLASS_ID = 0x0A10;
inline constexpr SClass_ID SCENE_EXPORT_CLASS_ID = 0x0A20;
inline constexpr SClass_ID CTRL_FLOAT_CLASS_ID = 0x9003;
inline constexpr SClass_ID CTRL_MATRIX3_CLASS_ID = 0x9008;
inline constexpr SClass_ID CTRL_POSITION_CLASS_ID = 0x900B;
inline constexpr SClass_ID CTRL_ROTATION_CLASS_ID = 0x900C;
inline constexpr SClass_ID CTRL_SCALE_CLASS_ID = 0x900D;

// The host's keyed (tension/continuity/bias) controller classes.
inline constexpr Class_ID TCB_FLOAT_CLASS_ID{0x442311, 0};
inline constexpr Class_ID TCB_POSITION_CLASS_ID{0x442312, 0};
inline constexpr Class_ID TCB_ROTATION_CLASS_ID{0x442313, 0};

/// Interface identifier of KeyInterface, for Animatable::GetInterface.
inline constexpr ULONG I_KEYINTERFACE = 0x1060;

/// GetTimeRange flag: the span of the keys.
inline constexpr DWORD TIMERANGE_KEYS = 2;
