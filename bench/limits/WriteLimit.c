/* The limit of a 4.0-dialect export: six doubles a frame, read from the binary file that
 * ParseLimit writes, formatted as the exporter formats them ("%10.2lf" fields, exact half-to-even
 * rounding of the binary value), written in 64 KB blocks. One thread, no sampling geometry.
 * Usage: bench_write_limit IN.bin OUT.scr [--sync]   (--sync: fsync the output before exit) */
#include <stdint.h>

#include "LimitFiles.h"

enum { kBlock = 64 * 1024, kLongestLine = 6 * 32 + 8 };

/* "%10.2f" of v; values of 2^43 and more, infinities and NaNs go to snprintf. */
static char* Field(char* out, double v) {
  uint64_t bits;
  memcpy(&bits, &v, sizeof bits);
  const int biased = (int)((bits >> 52) & 0x7ff);
  if (biased >= 1023 + 43) return out + snprintf(out, 32, "%10.2f", v);
  const uint64_t mantissa = (bits & ((UINT64_C(1) << 52) - 1)) | (biased != 0 ? UINT64_C(1) << 52 : 0);
  const int shift = biased != 0 ? 1075 - biased : 1074;
  uint64_t rounded = 0;
  if (shift <= 60) {
    const uint64_t scaled = mantissa * 100;
    rounded = (scaled + ((UINT64_C(1) << (shift - 1)) - 1) + ((scaled >> shift) & 1)) >> shift;
  }
  char text[32];
  int n = 0;
  text[n++] = (char)('0' + rounded % 10);
  text[n++] = (char)('0' + rounded / 10 % 10);
  text[n++] = '.';
  uint64_t integer = rounded / 100;
  do {
    text[n++] = (char)('0' + integer % 10);
    integer /= 10;
  } while (integer != 0);
  if (bits >> 63) text[n++] = '-';
  for (int pad = n; pad < 10; ++pad) *out++ = ' ';
  while (n > 0) *out++ = text[--n];
  return out;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: bench_write_limit IN.bin OUT.scr [--sync]\n");
    return 2;
  }
  FILE* in = fopen(argv[1], "rb");
  const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (in == NULL || out < 0) {
    perror("bench_write_limit");
    return 1;
  }
  static char block[kBlock + kLongestLine];
  static double values[6 * 4096];
  size_t used = (size_t)snprintf(block, sizeof block, "Vista Script File\n\n");
  size_t got;
  while ((got = fread(values, sizeof(double) * 6, 4096, in)) > 0) {
    for (size_t line = 0; line < got; ++line) {
      char* cursor = block + used;
      for (int f = 0; f < 6; ++f) {
        cursor = Field(cursor, values[6 * line + f]);
        *cursor++ = f < 5 ? ',' : '\n';
      }
      used = (size_t)(cursor - block);
      if (!WriteFullBlock(out, block, kBlock, &used)) return 1;
    }
  }
  fclose(in);
  return FinishOutput(out, block, used, SyncAsked(argc, argv, 3));
}
