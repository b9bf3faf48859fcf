/* The limit of a classic-dialect export: the numbers of every frame read from the binary file
 * that bench_parse_classic_limit writes, formatted as the exporter formats them ("; Frame %d",
 * "%.6f" fields with exact half-to-even rounding of the binary value), written in 64 KB blocks.
 * One thread, no sampling geometry.
 * Usage: bench_write_classic_limit IN.bin OUT.scr [--sync]   (--sync: fsync the output before exit) */
#include <stdint.h>

#include "LimitFiles.h"

enum { kBlock = 64 * 1024, kLongestBlock = 8 * 400 + 128, kFramesRead = 4096 };

/* "%.6f" of v; values of 2^43 and more, infinities and NaNs go to snprintf. Below that the
 * value is mantissa / 2^shift with shift > 9, and mantissa * 10^6 fits 128 bits. */
static char* Fixed6(char* out, double v) {
  uint64_t bits;
  memcpy(&bits, &v, sizeof bits);
  const int biased = (int)((bits >> 52) & 0x7ff);
  if (biased >= 1023 + 43) return out + snprintf(out, 400, "%.6f", v);
  const uint64_t mantissa = (bits & ((UINT64_C(1) << 52) - 1)) | (biased != 0 ? UINT64_C(1) << 52 : 0);
  const int shift = biased != 0 ? 1075 - biased : 1074;
  uint64_t rounded = 0;
  if (shift < 127) {
    const unsigned __int128 scaled = (unsigned __int128)mantissa * 1000000u;
    const unsigned __int128 half = ((unsigned __int128)1 << (shift - 1)) - 1;
    rounded = (uint64_t)((scaled + half + ((scaled >> shift) & 1)) >> shift);
  }
  char text[32];
  int n = 0;
  for (int d = 0; d < 6; ++d) {
    text[n++] = (char)('0' + rounded % 10);
    rounded /= 10;
  }
  text[n++] = '.';
  do {
    text[n++] = (char)('0' + rounded % 10);
    rounded /= 10;
  } while (rounded != 0);
  if (bits >> 63) text[n++] = '-';
  while (n > 0) *out++ = text[--n];
  return out;
}

/* "%d" of a frame label. */
static char* Integer(char* out, long value) {
  char text[24];
  int n = 0;
  unsigned long magnitude = value < 0 ? 0UL - (unsigned long)value : (unsigned long)value;
  do {
    text[n++] = (char)('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) text[n++] = '-';
  while (n > 0) *out++ = text[--n];
  return out;
}

static char* Text(char* out, const char* text) {
  const size_t length = strlen(text);
  memcpy(out, text, length);
  return out + length;
}

static char* Triple(char* out, const char* label, const double* v) {
  out = Fixed6(Text(out, label), v[0]);
  out = Fixed6(Text(out, ", "), v[1]);
  out = Fixed6(Text(out, ", "), v[2]);
  *out++ = '\n';
  return out;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: bench_write_classic_limit IN.bin OUT.scr [--sync]\n");
    return 2;
  }
  FILE* in = fopen(argv[1], "rb");
  const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  double header = 0;
  if (in == NULL || out < 0) {
    perror("bench_write_classic_limit");
    return 1;
  }
  if (fread(&header, sizeof header, 1, in) == 1 && header != 8 && header != 9) {
    fprintf(stderr, "bench_write_classic_limit: %s is not a classic parse\n", argv[1]);
    return 1;
  }
  const size_t perFrame = (size_t)header;
  static char block[kBlock + kLongestBlock];
  static double values[9 * kFramesRead];
  size_t used = (size_t)snprintf(block, sizeof block, "Vista Script File\n\n");
  size_t got;
  while (perFrame != 0 && (got = fread(values, sizeof(double) * perFrame, kFramesRead, in)) > 0) {
    for (size_t frame = 0; frame < got; ++frame) {
      const double* v = values + perFrame * frame;
      char* cursor = block + used;
      cursor = Integer(Text(cursor, "; Frame "), (long)v[0]);
      *cursor++ = '\n';
      cursor = Triple(cursor, "CameraXYZ ", v + 1);
      cursor = Triple(cursor, "TargetXYZ ", v + 4);
      cursor = Fixed6(Text(cursor, "Bank "), v[7]);
      *cursor++ = '\n';
      if (perFrame == 9) {
        cursor = Fixed6(Text(cursor, "FocalLength "), v[8]);
        *cursor++ = '\n';
      }
      cursor = Text(cursor, "Render\n\n");
      used = (size_t)(cursor - block);
      if (!WriteFullBlock(out, block, kBlock, &used)) return 1;
    }
  }
  fclose(in);
  return FinishOutput(out, block, used, SyncAsked(argc, argv, 3));
}
