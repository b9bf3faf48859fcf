/*
 * Keeps each CStr's text in a heap block of its own. A new string starts on a shared static empty
 * buffer, and assignments go through Assign, which installs a fresh terminated copy. That static
 * buffer must not reach free, hence the comparisons with emptyText.
 */
#include "host/sdk/CStr.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
char emptyText[1] = {0};
}

CStr::CStr() : buffer(emptyText), length(0) {}
CStr::CStr(const char* text) : CStr() { *this = text; }
CStr::CStr(const CStr& other) : CStr() { Assign(other.buffer, other.length); }

CStr& CStr::operator=(const CStr& other) {
  if (this != &other) Assign(other.buffer, other.length);
  return *this;
}

CStr& CStr::operator=(const char* text) {
  if (text == nullptr) text = "";
  Assign(text, std::strlen(text));
  return *this;
}

CStr::~CStr() {
  if (buffer != emptyText) std::free(buffer);
}

bool CStr::operator==(const CStr& other) const {
  return length == other.length && std::memcmp(buffer, other.buffer, length) == 0;
}

void CStr::Assign(const char* text, std::size_t count) {
  // Copy first: text may point into our own buffer.
  char* fresh = static_cast<char*>(std::malloc(count + 1));
  if (fresh == nullptr) throw std::bad_alloc();
  std::memcpy(fresh, text, count);
  fresh[count] = 0;
  // A failed allocation has thrown by now, so the old text survives it.
  if (buffer != emptyText) std::free(buffer);
  buffer = fresh;
  length = count;
}
