#pragma once
// The host utility library's string: an owned, zero-terminated character string.
#include <cstddef>

class CStr {
public:
  CStr();
  CStr(const char* text); // NOLINT: converts like the host's string does
  CStr(const CStr& other);
  CStr& operator=(const CStr& other);
  CStr& operator=(const char* text);
  ~CStr();

  /// The characters, never null.
  const char* data() const { return buffer; }
  operator const char*() const { return buffer; } // NOLINT
  int Length() const { return static_cast<int>(length); }
  bool operator==(const CStr& other) const;

private:
  void Assign(const char* text, std::size_t count);
  char* buffer;
  std::size_t length;
};
