#pragma once
#include <filesystem>

namespace runtime {

/// The module file the host loads unless told otherwise: "Tolvarin.dle" in the folder of the
/// running executable, as in a build folder, else in ../lib/tolvarin beside that folder, as
/// installed (bin/tolvarin, lib/tolvarin/Tolvarin.dle); the first of these when neither exists,
/// so that the message names where the module was looked for. In the current folder when the
/// executable's folder cannot be found out.
std::filesystem::path DefaultModulePath();

} // namespace runtime
