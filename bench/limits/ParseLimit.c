/* The limit of a 4.0-dialect import: the script read whole, every field of every data line
 * converted with strtod, the doubles (six a line) written as one binary file in 64 KB blocks.
 * One thread, no key geometry. Its output is the input of bench_write_limit.
 * Usage: bench_parse_limit IN.scr OUT.bin [--sync]   (--sync: fsync the output before exit, as the
 * tool does before it renames what it wrote into place) */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kBlockDoubles = 8192 };

static int WriteAll(int fd, const void* data, size_t size) {
  const char* bytes = data;
  while (size > 0) {
    const ssize_t done = write(fd, bytes, size);
    if (done <= 0) return 0;
    bytes += done;
    size -= (size_t)done;
  }
  return 1;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: bench_parse_limit IN.scr OUT.bin [--sync]\n");
    return 2;
  }
  const int in = open(argv[1], O_RDONLY);
  struct stat info;
  if (in < 0 || fstat(in, &info) != 0) {
    perror("bench_parse_limit");
    return 1;
  }
  char* text = malloc((size_t)info.st_size + 1);
  size_t size = 0;
  ssize_t got;
  while (text != NULL && size < (size_t)info.st_size && (got = read(in, text + size, (size_t)info.st_size - size)) > 0) {
    size += (size_t)got;
  }
  const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (text == NULL || out < 0) return 1;
  text[size] = '\0';
  char* cursor = strchr(text, '\n'); /* past the header line */
  static double block[kBlockDoubles];
  size_t used = 0;
  long lines = 0;
  while (cursor != NULL) {
    char* end = strchr(cursor + 1, '\n');
    if (end == NULL) end = text + size;
    *end = '\0';
    char* field = cursor + 1;
    double values[6];
    int count = 0;
    for (; count < 6; ++count) {
      char* after;
      values[count] = strtod(field, &after);
      if (after == field) break;
      field = *after == ',' ? after + 1 : after;
    }
    if (count == 6) {
      if (used + 6 > kBlockDoubles) {
        if (!WriteAll(out, block, used * sizeof(double))) return 1;
        used = 0;
      }
      memcpy(block + used, values, sizeof values);
      used += 6;
      ++lines;
    }
    cursor = end < text + size ? end : NULL;
  }
  if (!WriteAll(out, block, used * sizeof(double))) return 1;
  if (argc > 3 && strcmp(argv[3], "--sync") == 0 && fsync(out) != 0) return 1;
  free(text);
  fprintf(stderr, "%ld data lines\n", lines);
  return close(out) == 0 && close(in) == 0 ? 0 : 1;
}
