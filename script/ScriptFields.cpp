/*
 * Splits a script line in place with one forward scan that overwrites separators with terminators.
 */
#include "script/ScriptReader.h"

int SplitScriptFields(char* text, char** fields, int capacity) {
  if (capacity < 1) {
    return 0;
  }
  int fieldCount = 0;
  char* current = text;
  for (;;) {
    while (IsScriptBlank(*current)) {
      ++current;
    }
    if (!IsScriptEndMark(*current)) {
      if (fieldCount >= capacity - 1) {
        *current = '\0';
        fields[fieldCount] = current;
        return fieldCount;
      }
      fields[fieldCount++] = current;
    }
    // A single separator ends a field, so "1 ,2" gives "1", "" and "2".
    while (*current != ',' && *current != '\0' && !IsScriptSpace(*current)) {
      ++current;
    }
    // Tested before the cut, which would make any separator look like the end.
    const bool ended = IsScriptEndMark(*current);
    *current = '\0';
    if (ended) {
      fields[fieldCount] = current;
      return fieldCount;
    }
    ++current;
  }
}
