// The notes a sheet carries: each present exactly when its fact applies.
#include <gtest/gtest.h>

#include "plot/Assumptions.h"
#include "tests/plot/PlotTestSupport.h"

namespace {

// A flight whose last frame narrows from 1 radian to 0.5. It has no single angle to state, so its
// cases expect no field of view line.
plot::Flight Zoom() {
  plot::Flight flight = plottest::FlightThrough({{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}});
  flight.frames[2].horizontalFov = 0.5f;
  return flight;
}

// An empty terrain or rate stands for a fact that does not apply, and its cases expect no such
// note. rateGiven only picks the ending of the rate note: "(--fps)" or "(the scene's rate)".
plot::InputFacts Facts(bool defaultFov, bool aspectAssumed, std::string terrain, std::string rate, bool rateGiven) {
  plot::InputFacts facts;
  facts.defaultFov = defaultFov;
  facts.aspectAssumed = aspectAssumed;
  facts.terrainFile = std::move(terrain);
  facts.frameRate = std::move(rate);
  facts.frameRateGiven = rateGiven;
  return facts;
}

// Takes and returns the facts by value, so it can wrap a Facts() call inside the table.
plot::InputFacts Orthographic(plot::InputFacts facts) {
  facts.orthographic = true;
  return facts;
}

struct NotesCase {
  const char* name;
  plot::Flight flight;
  plot::InputFacts facts;
  std::vector<std::string> lines;
};

// GoogleTest finds this through the parameter's namespace and prints the case name in place of the
// struct's bytes.
void PrintTo(const NotesCase& c, std::ostream* os) { *os << c.name; }

class AssumptionNotes : public testing::TestWithParam<NotesCase> {};

// The lists are compared whole, so an extra, missing or reordered note fails as much as a wrong
// word.
TEST_P(AssumptionNotes, AppearExactlyWhenTheyApply) {
  EXPECT_EQ(plot::AssumptionLines(GetParam().flight, GetParam().facts), GetParam().lines);
}

const plot::Flight kSteady = plottest::FlightThrough({{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}});  // 1 radian throughout

// The steady lens of 1 radian reads as 57.3 degrees. With defaultFov set, the same angle is
// expected as "assumed" and not "at every frame". Case names become test names, so they must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Inputs, AssumptionNotes,
    testing::Values(
        NotesCase{"SceneWithAZoomAndItsOwnAspect", Zoom(), Facts(false, false, "", "24", false), {"sampled at 24 frames a second (the scene's rate)"}},
        NotesCase{"SceneWithASteadyLens", kSteady, Facts(false, false, "", "29.97", true),
                  {"field of view 57.3\u00B0 across at every frame", "sampled at 29.97 frames a second (--fps)"}},
        NotesCase{"SceneWithoutAnAspectOverAnotherTerrain", Zoom(),
                  Facts(false, true, "ground.glb", "30", false),
                  {"picture width over height 1.000 assumed (--aspect gives it)",
                   "terrain from 'ground.glb' (--scene), as at its start", "sampled at 30 frames a second (the scene's rate)"}},
        NotesCase{"ScriptWithItsDefaultLens", kSteady, Facts(true, true, "", "", false),
                  {"field of view 57.3\u00B0 across, assumed: a 4.0 script holds none",
                   "picture width over height 1.000 assumed (--aspect gives it)"}},
        NotesCase{"ScriptWithAnAspectGiven", kSteady, Facts(true, false, "", "", false),
                  {"field of view 57.3\u00B0 across, assumed: a 4.0 script holds none"}},
        NotesCase{"OrthographicCamera", kSteady, Orthographic(Facts(false, false, "", "24", false)),
                  {"orthographic camera: drawn in perspective with the angle as wide at its target distance",
                   "field of view 57.3\u00B0 across at every frame", "sampled at 24 frames a second (the scene's rate)"}}),
    [](const testing::TestParamInfo<NotesCase>& info) { return info.param.name; });

} // namespace
