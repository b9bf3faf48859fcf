// The rotation keys of a long run of records, bit for bit against keys written once and kept:
// the orientation chain is sequential and its rounding is what the imported track composes, so a
// faster chain must give the very same floats. The run mixes a smooth flight, random
// orientations and the cases at the edges of the chain's tolerances (turns just under and over
// the identity tolerance, exact and near half turns of the view and of the up direction, views
// along Z where the half turn's axis changes form, degenerate directions). The file holds the
// records' directions beside their keys, so reading it needs nothing but the chain.
// Set TOLVARIN_UPDATE_GOLDEN=1 to rewrite it from the chain as it is (only after a deliberate
// change of the keys).
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/CameraKeyRecord.h"
#include "geometry/KeyOrientation.h"
#include "host/geometry/Quat.h"
#include "tests/host_geometry/RandomRotation.h"

namespace {

const std::string kGoldenPath = std::string(TOLVARIN_TEST_DATA) + "/geometry/key-chain.bin";

// One entry of the file: a record's view and up directions, then its key's axis and angle, ten
// little-endian single-precision floats.
struct Entry {
  KeyDirections record;
  AngAxis key;
};
constexpr std::size_t kFloatsPerEntry = 10;

// The six fields of a script line kept to the two decimals the script has.
CameraKeyRecord LineRecord(int line, const std::array<double, 6>& fields) {
  double read[6];
  for (int i = 0; i < 6; ++i) read[i] = std::round(fields[static_cast<std::size_t>(i)] * 100.0) / 100.0;
  return MakeCameraKeyRecord(line, read);
}

// Both directions turned by angle about axis.
KeyDirections Turned(const KeyDirections& d, const Point3& axis, float angle) {
  const Matrix3 m = RotAngleAxisMatrix(Normalize(axis), angle);
  return {Normalize(d.view * m), Normalize(d.up * m)};
}

// A direction perpendicular to v (not unit).
Point3 Across(const Point3& v, std::mt19937& rng) {
  const Point3 r = testgeom::RandomDirection(rng);
  return CrossProd(v, r);
}

// The records of the run, in order.
std::vector<KeyDirections> MakeRun() {
  std::vector<KeyDirections> run;
  int line = 1;
  // A smooth flight, a few degrees a line, with the repeated records of two-decimal angles.
  for (int i = 0; i < 700; ++i, ++line) {
    const double s = i * 0.004;
    run.push_back(DirectionsOf(LineRecord(
        line, {500.0 * std::sin(s), 300.0 * std::cos(s), 40.0 + 10.0 * std::sin(3.0 * s), 0.3 * std::sin(7.0 * s),
               std::fmod(s, 6.28) - 3.14, 0.5 * std::cos(5.0 * s)})));
  }
  // Random orientations, every line a turn of its own.
  std::mt19937 rng(22);
  std::uniform_real_distribution<double> angle(-3.14, 3.14), pitch(-1.5, 1.5), place(-1000.0, 1000.0);
  for (int i = 0; i < 700; ++i, ++line) {
    run.push_back(DirectionsOf(
        LineRecord(line, {place(rng), place(rng), place(rng), angle(rng), angle(rng), pitch(rng)})));
  }
  // Each record from the one before, by a turn at an edge of the chain's cases.
  const float smallTurns[] = {1e-4f, 1e-3f, 1.41e-3f, 1.4142e-3f, 1.4143e-3f, 1.415e-3f, 1.5e-3f, 3e-3f};
  const float nearHalf[] = {0.0f, 1e-4f, 1e-3f, 1.41e-3f, 1.4143e-3f, 1.5e-3f, 2e-3f, 1e-2f};
  const Point3 alongZ[] = {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -1.0f}, {1e-6f, -1e-6f, 1.0f}, {2e-6f, 0.0f, -1.0f},
                           Normalize(Point3(0.6f, 0.0f, -0.8f))};
  constexpr float kPi = 3.1415927f;
  for (int i = 0; i < 800; ++i) {
    const KeyDirections& last = run.back();
    const std::size_t pick = static_cast<std::size_t>(i / 10) % 8;
    switch (i % 10) {
    case 0: run.push_back(last); break;
    case 1: run.push_back(Turned(last, Across(last.view, rng), smallTurns[pick])); break;
    case 2: run.push_back(Turned(last, last.view, smallTurns[pick])); break;
    case 3: run.push_back(Turned(last, Across(last.view, rng), kPi - nearHalf[pick])); break;
    case 4: run.push_back(Turned(last, last.view, kPi - nearHalf[pick])); break;
    case 5: run.push_back({-last.view, -last.up}); break;
    case 6: run.push_back({-last.view, last.up}); break;
    case 7: run.push_back({last.view, -last.up}); break;
    case 8: {
      const Matrix3 f = testgeom::RandomFrame(rng);
      run.push_back({f[2], f[1]});
      break;
    }
    default: {
      const Point3 view = alongZ[pick % std::size(alongZ)];
      const Point3 up = Normalize(Across(view, rng));
      run.push_back({view, up});
    }
    }
  }
  // Directions a record of coinciding points gives (zero), an up along the view, and last, since
  // nothing recovers from them, directions that are not numbers.
  run.push_back({run.back().view, Point3()});
  run.push_back({Point3(), run.back().up});
  run.push_back({Point3(), Point3()});
  run.push_back({kRestView, kRestUp});
  run.push_back({kRestView, kRestView});
  run.push_back({Normalize(Point3(1.0f, 2.0f, 3.0f)), Normalize(Point3(-1.0f, -2.0f, -3.0f))});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  run.push_back({{nan, 0.0f, 0.0f}, kRestUp});
  run.push_back({kRestView, kRestUp});
  return run;
}

std::vector<Entry> KeysOf(const std::vector<KeyDirections>& run) {
  std::vector<Entry> entries;
  RelativeRotationKeys chain;
  for (const KeyDirections& record : run) entries.push_back({record, chain.Next(record)});
  return entries;
}

std::array<float, kFloatsPerEntry> Floats(const Entry& e) {
  return {e.record.view.x, e.record.view.y, e.record.view.z, e.record.up.x, e.record.up.y, e.record.up.z,
          e.key.axis.x,    e.key.axis.y,    e.key.axis.z,    e.key.angle};
}

static_assert(std::endian::native == std::endian::little, "the file is little-endian");

void WriteGolden(const std::vector<Entry>& entries) {
  std::ofstream out(kGoldenPath, std::ios::binary | std::ios::trunc);
  for (const Entry& e : entries) {
    const auto f = Floats(e);
    out.write(reinterpret_cast<const char*>(f.data()), sizeof f);
  }
  ASSERT_TRUE(out.good()) << "cannot write " << kGoldenPath;
}

std::vector<std::array<float, kFloatsPerEntry>> ReadGolden() {
  std::ifstream in(kGoldenPath, std::ios::binary);
  std::vector<std::array<float, kFloatsPerEntry>> entries;
  std::array<float, kFloatsPerEntry> f;
  while (in.read(reinterpret_cast<char*>(f.data()), sizeof f)) entries.push_back(f);
  return entries;
}

std::string Hex(float f) {
  char text[64];
  std::snprintf(text, sizeof text, "%a (0x%08x)", static_cast<double>(f), std::bit_cast<std::uint32_t>(f));
  return text;
}

TEST(KeyChainGoldenTest, EveryKeyBitForBit) {
  if (std::getenv("TOLVARIN_UPDATE_GOLDEN") != nullptr) WriteGolden(KeysOf(MakeRun()));
  const auto golden = ReadGolden();
  ASSERT_GE(golden.size(), 2000u) << kGoldenPath << " is missing or short";
  std::vector<KeyDirections> run;
  for (const auto& f : golden) run.push_back({{f[0], f[1], f[2]}, {f[3], f[4], f[5]}});
  const std::vector<Entry> keys = KeysOf(run);
  const char* names[] = {"axis.x", "axis.y", "axis.z", "angle"};
  int mismatches = 0;
  for (std::size_t i = 0; i < keys.size() && mismatches < 10; ++i) {
    const auto produced = Floats(keys[i]);
    for (std::size_t j = 6; j < kFloatsPerEntry; ++j) {
      if (std::bit_cast<std::uint32_t>(produced[j]) != std::bit_cast<std::uint32_t>(golden[i][j])) {
        ADD_FAILURE() << "key " << i << " " << names[j - 6] << ": " << Hex(produced[j]) << ", kept "
                      << Hex(golden[i][j]);
        ++mismatches;
      }
    }
  }
}

// The kept run reaches the chain's rare cases, so that the comparison above covers them: keys
// that undo a half turn, and the identity keys of repeated and tolerated records.
TEST(KeyChainGoldenTest, KeptRunCoversHalfTurnsAndIdentities) {
  int halfTurns = 0, identities = 0;
  for (const auto& f : ReadGolden()) {
    if (f[9] > 3.14f) ++halfTurns;
    if (f[9] == 0.0f) ++identities;
  }
  EXPECT_GE(halfTurns, 100);
  EXPECT_GE(identities, 100);
}

} // namespace
