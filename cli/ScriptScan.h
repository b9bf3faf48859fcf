#pragma once
// A look at a script before its camera is written: the module reads a field like 1e400 as an
// infinity without complaint, and nothing built from it can be written to a scene file.
#include <filesystem>
#include <optional>

namespace cli {

/// A data line (counted from 1 over the data lines, as the import counts them) whose field
/// (1 to 6) is not finite in single precision, the precision the import keeps.
struct NonFiniteField {
  int dataLine = 0;
  int field = 0;
  double value = 0.0;
};

/// The first such field, reading the script as the import does; nullopt when there is none or
/// the file is no readable script (the import says so itself).
std::optional<NonFiniteField> FindNonFiniteField(const std::filesystem::path& script);

} // namespace cli
