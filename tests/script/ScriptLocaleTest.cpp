/*
 * Runs ScriptWriter and ParseScriptNumber under a locale with a decimal comma and expects the
 * bytes and values of the "C" locale.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "script/ScriptNumber.h"
#include "script/ScriptWriter.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

// Writing and reading under a locale with a decimal comma give the same bytes and numbers
// as under "C".
TEST(ScriptLocale, DecimalCommaLocaleChangesNothing) {
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
    GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
  }
  char probe[16];
  // The probe shows that the C library really prints a comma here; without it the test could pass
  // with no locale effect.
  std::snprintf(probe, sizeof probe, "%.2f", 1.5);
  const std::string printed = probe;

  script_test::StringSink sink;
  ScriptWriter writer(&script_test::StringSink::Append, &sink);
  EXPECT_TRUE(writer.WriteVersion4Line(1.5, -2.25, 1e7, 0.0, 1.57, -0.25));
  EXPECT_TRUE(writer.WriteCameraXYZ(100.0, 250.5, -30.0));
  EXPECT_TRUE(writer.Flush());
  const double point = ParseScriptNumber("1.5");
  const double comma = ParseScriptNumber("1,5");
  // The locale belongs to the whole process, so it is put back before the results are compared.
  std::setlocale(LC_ALL, "C");

  EXPECT_EQ(printed, "1,50") << "the locale is active";
  EXPECT_EQ(sink.text,
            "      1.50,     -2.25,10000000.00,      0.00,      1.57,     -0.25\n"
            "CameraXYZ 100.000000, 250.500000, -30.000000\n");
  EXPECT_EQ(point, 1.5);
  EXPECT_EQ(comma, 1.0);
}

}  // namespace
