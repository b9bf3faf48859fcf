#pragma once
// Unique node names, as the host proposes them for new objects.
#include <string>
#include <string_view>

namespace runtime {

class Scene;

/// name itself when no node of the scene has it. Otherwise the base name followed by the lowest
/// free number of at least two digits: "Cam" gives "Cam01", then "Cam02". The base is name
/// without its trailing digits, so "Cam01" gives "Cam02" when "Cam01" is taken; a name made of
/// digits only is its own base. Names compare exactly (case matters).
std::string MakeUniqueName(Scene& scene, std::string_view name);

} // namespace runtime
