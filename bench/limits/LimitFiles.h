/* The file input and output the limit programs share: plain POSIX calls, as a careful C program
 * makes them, so that each program's own loop is what its figure measures. */
#pragma once
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* Writes all of data to fd; 0 when a write fails. */
static inline int WriteAll(int fd, const void* data, size_t size) {
  const char* bytes = (const char*)data;
  while (size > 0) {
    const ssize_t done = write(fd, bytes, size);
    if (done <= 0) return 0;
    bytes += done;
    size -= (size_t)done;
  }
  return 1;
}

/* The whole of the file at path in memory of its own, with a NUL after its last byte, and its
 * size; NULL after a message naming program when it cannot be opened or read. */
static inline char* ReadWholeFile(const char* program, const char* path, size_t* size) {
  const int in = open(path, O_RDONLY);
  struct stat info;
  if (in < 0 || fstat(in, &info) != 0) {
    perror(program);
    return NULL;
  }
  char* text = malloc((size_t)info.st_size + 1);
  size_t held = 0;
  ssize_t got;
  while (text != NULL && held < (size_t)info.st_size && (got = read(in, text + held, (size_t)info.st_size - held)) > 0) {
    held += (size_t)got;
  }
  close(in);
  if (text == NULL) {
    fprintf(stderr, "%s: no memory for %s\n", program, path);
    return NULL;
  }
  text[held] = '\0';
  *size = held;
  return text;
}

/* Whether the argument at index asks for the output to be synced before exit. */
static inline int SyncAsked(int argc, char** argv, int index) { return argc > index && strcmp(argv[index], "--sync") == 0; }

/* Writes the first size bytes of block once *used has reached them and keeps the rest at its
 * start: 64 KB writes whatever the lines' lengths. 0 when the write fails. */
static inline int WriteFullBlock(int fd, char* block, size_t size, size_t* used) {
  if (*used < size) return 1;
  if (!WriteAll(fd, block, size)) return 0;
  *used -= size;
  memmove(block, block + size, *used);
  return 1;
}

/* Writes what is left, syncs when asked and closes fd; the program's exit status. */
static inline int FinishOutput(int fd, const char* block, size_t used, int sync) {
  if (!WriteAll(fd, block, used)) return 1;
  if (sync && fsync(fd) != 0) return 1;
  return close(fd) == 0 ? 0 : 1;
}
