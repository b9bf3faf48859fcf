#pragma once
#include <filesystem>

namespace runtime {

/// The module file the host loads unless told otherwise: "Tolvarin.dle" in the folder of the
/// running executable (or in the current folder when that cannot be found out).
std::filesystem::path DefaultModulePath();

} // namespace runtime
