/* The classic dialect's counterpart of ParseLimit: a classic script read whole, its blocks'
 * numbers converted with strtod and written as one binary file in 64 KB blocks. The file starts
 * with one double, the count of doubles a frame (8, or 9 with FocalLength), then per frame: the
 * frame label, CameraXYZ's three, TargetXYZ's three, Bank and FocalLength when present. Its
 * output is the input of bench_write_classic_limit. One thread; the lines are taken in the order
 * the exporter writes them, and a block is counted at its Render line.
 * Usage: bench_parse_classic_limit IN.scr OUT.bin */

#include "LimitFiles.h"

enum { kBlockDoubles = 9 * 1024, kMostFields = 9 };

/* Up to count numbers separated by ", " after a label; how many were read. */
static int Numbers(const char* text, double* into, int count) {
  int got = 0;
  for (; got < count; ++got) {
    char* after;
    into[got] = strtod(text, &after);
    if (after == text) break;
    text = *after == ',' ? after + 1 : after;
  }
  return got;
}

static int StartsWith(const char* line, const char* label) { return strncmp(line, label, strlen(label)) == 0; }

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: bench_parse_classic_limit IN.scr OUT.bin\n");
    return 2;
  }
  size_t size = 0;
  char* text = ReadWholeFile("bench_parse_classic_limit", argv[1], &size);
  if (text == NULL) return 1;
  const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0) {
    perror("bench_parse_classic_limit");
    return 1;
  }
  static double block[kBlockDoubles];
  size_t used = 0;
  long frames = 0;
  double frame[kMostFields];
  int fields = 0;     /* doubles of the frame being read */
  int perFrame = 0;   /* of the first frame; every frame must have as many */
  char* cursor = text;
  while (cursor < text + size) {
    char* end = strchr(cursor, '\n');
    if (end == NULL) end = text + size;
    *end = '\0';
    if (StartsWith(cursor, "; Frame ")) {
      fields = Numbers(cursor + 8, frame, 1);
    } else if (StartsWith(cursor, "CameraXYZ ") || StartsWith(cursor, "TargetXYZ ")) {
      fields += Numbers(cursor + 10, frame + fields, 3);
    } else if (StartsWith(cursor, "Bank ")) {
      fields += Numbers(cursor + 5, frame + fields, 1);
    } else if (StartsWith(cursor, "FocalLength ")) {
      fields += Numbers(cursor + 12, frame + fields, 1);
    } else if (StartsWith(cursor, "Render") && fields >= 8) {
      if (perFrame == 0) {
        perFrame = fields;
        const double header = perFrame;
        if (!WriteAll(out, &header, sizeof header)) return 1;
      }
      if (fields != perFrame) {
        fprintf(stderr, "bench_parse_classic_limit: frame %ld has %d numbers, not %d\n", frames + 1, fields, perFrame);
        return 1;
      }
      if (used + (size_t)perFrame > kBlockDoubles) {
        if (!WriteAll(out, block, used * sizeof(double))) return 1;
        used = 0;
      }
      memcpy(block + used, frame, (size_t)perFrame * sizeof(double));
      used += (size_t)perFrame;
      ++frames;
      fields = 0;
    }
    cursor = end + 1;
  }
  free(text);
  fprintf(stderr, "%ld frames\n", frames);
  return FinishOutput(out, (const char*)block, used * sizeof(double), 0);
}
