/* The limit of a 4.0-dialect import: the script read whole, every field of every data line
 * converted with strtod, the doubles (six a line) written as one binary file in 64 KB blocks.
 * One thread, no key geometry. Its output is the input of bench_write_limit.
 * Usage: bench_parse_limit IN.scr OUT.bin [--sync]   (--sync: fsync the output before exit, as the
 * tool does before it renames what it wrote into place) */

#include "LimitFiles.h"

enum { kBlockDoubles = 8192 };

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: bench_parse_limit IN.scr OUT.bin [--sync]\n");
    return 2;
  }
  size_t size = 0;
  char* text = ReadWholeFile("bench_parse_limit", argv[1], &size);
  if (text == NULL) return 1;
  const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0) {
    perror("bench_parse_limit");
    return 1;
  }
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
  free(text);
  fprintf(stderr, "%ld data lines\n", lines);
  return FinishOutput(out, (const char*)block, used * sizeof(double), SyncAsked(argc, argv, 3));
}
