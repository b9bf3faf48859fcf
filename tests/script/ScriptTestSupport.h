#pragma once

// Small helpers shared by the script tests: in-memory outputs and temporary input files.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "script/ScriptWriter.h"

namespace script_test {

/// A ScriptSink that collects everything into a string.
struct StringSink {
  std::string text;
  static bool Append(void* context, const char* data, std::size_t size) {
    static_cast<StringSink*>(context)->text.append(data, size);
    return true;
  }
};

/// A temporary binary stream holding `bytes`, positioned at its start; closed by the caller.
inline std::FILE* OpenBytes(std::string_view bytes) {
  std::FILE* file = std::tmpfile();
  if (file != nullptr) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
  }
  return file;
}

/// The whole contents of a file in the test data folder.
inline std::string ReadDataFile(const char* name) {
  std::ifstream in(std::string(TOLVARIN_SCRIPT_DATA_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace script_test
