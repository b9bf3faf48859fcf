#pragma once
// Nuke's .chan (one camera's flight, one line per frame) as a scene file format of the tool.
#include "formats/SceneFormat.h"

namespace chan {

extern const formats::SceneFormat kChanFormat;

} // namespace chan
