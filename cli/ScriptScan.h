#pragma once
// A look at a script beside the module's import, reading the same lines the same way: what the
// module would read without a word (a field that is no number, extra fields, a value that is not
// finite and that no scene file can hold), and, for its "Invalid file format!", the first thing
// that is wrong.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace cli {

/// A data line (counted from 1 over the data lines, as the import counts them) whose field
/// (1 to 6) is not finite in single precision, the precision the import keeps.
struct NonFiniteField {
  int dataLine = 0;
  int field = 0;
  double value = 0.0;
};

struct ScriptFacts {
  /// Data lines the import reads: all of them, or those before formatFault.
  long long dataLines = 0;
  /// The first field the import keeps as an infinity.
  std::optional<NonFiniteField> nonFinite;
  /// Why the module finds no 4.0 script in the file ("the file is empty", "data line 3 has 5
  /// fields: ..."), naming the file as `name`; empty when it reads as one.
  std::string formatFault;
  /// What the import reads in a way the user may not expect, each kind once with a count.
  std::vector<std::string> warnings;
};

/// Reads file to its end as the import does. `name` names it in the texts ("'in.scr'").
ScriptFacts ScanScript(std::FILE* file, const std::string& name);

} // namespace cli
