#pragma once

// One-pass reading of a 4.0-dialect data line: the split and the six conversions in one call.

#include "script/ScriptFormat.h"

/// Gives exactly what SplitScriptFields(text, fields, kScriptSplitCapacity) followed by
/// ParseScriptNumber on each field gives: the field count (0 to 6) as result, the numbers of
/// the fields in values[0 .. count - 1] (bit for bit), 0 in the rest. Lines in the writer's own
/// layout with every value from -999999.99 to 9999999.99 (six 10-character "%10.2lf" fields
/// joined by commas) take a fast path; any other line goes through the general split, which
/// cuts `text` as SplitScriptFields does. Afterwards `text` is cut or intact; do not rely on
/// either.
int ParseScriptDataLine(char* text, double (&values)[kScriptDataFieldCount]);
