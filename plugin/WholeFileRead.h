#pragma once
// A whole file read into memory on the threads a host lends.
#include <cstddef>
#include <cstdio>

#include "host/sdk/ConcurrentWork.h"

/// The size of file when it is a regular file, otherwise -1: a folder, a device or a pipe can
/// report any size through fseek and ftell, and none of them is read whole.
long RegularFileSize(std::FILE* file);

/// Reads bytes bytes of file from its start into text, in blocks on work's threads, and tells
/// whether that is the whole file: false when a read fails or ends early, or the file holds more.
/// Reads through the file's descriptor, so that the stream's own position and buffer stay as
/// they were.
bool ReadWholeFile(std::FILE* file, char* text, std::size_t bytes, ConcurrentWork& work);
