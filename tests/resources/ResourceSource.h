#pragma once
// Where the resources under test come from: the file windres wrote, or the loaded module.
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace restest {

/// A place to read resources from.
struct Source {
  std::string label;
  /// The data of resource (type, id), empty when absent.
  std::span<const std::uint8_t> (*find)(std::uint16_t type, std::uint16_t id);
};

inline void PrintTo(const Source& source, std::ostream* out) { *out << source.label; }

/// The compiled script, and the loaded module when it is built.
std::vector<Source> Sources();

/// The compiled script's bytes.
const std::vector<std::uint8_t>& CompiledScript();

} // namespace restest
