#pragma once

// Conversion of a script field to a number, as the C library's atof reads decimal text,
// but independent of the process's locale.

/// Reads the longest prefix of `field` (after leading whitespace) that forms a decimal number:
/// an optional sign, digits with an optional point and fraction (at least one digit), and an
/// optional exponent. Correctly rounded like strtod; out-of-range values give an infinity, or
/// a denormal or zero, with the number's sign. Text without such a prefix, hexadecimal, "inf"
/// and "nan" included, reads as its decimal prefix or 0. Always a point as decimal separator.
double ParseScriptNumber(const char* field);
