// Which animations play: named ones by name, else by number; without names all of them, or for
// takes per object and action each object's own, or a refusal naming the node and the way out.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "scene/AnimationChoice.h"

namespace {

using scene::AnimationInfo;

// Table-driven check of how animations are chosen. Each row pairs a file's animation list and the
// user's requests with either the expected indices or an expected error. The single test body
// picks the function under test by whether the request list is empty, then checks the error or the
// choice and its warnings. The strings must not be null, since the body reads their first
// character to decide what to expect.
struct ChoiceCase {
  const char* name;
  std::vector<AnimationInfo> all;
  std::vector<std::string> requested;
  // Positions in all, in playing order; not compared when error is set.
  std::vector<std::size_t> chosen;  ///< when the choice succeeds
  const char* error;                ///< "" when it does
  const char* warning;              ///< the one warning's start, "" for none
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ChoiceCase; without it a failure would dump the struct's raw bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class AnimationChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(AnimationChoice, PlaysWhatTheUserOrTheFileSays) {
  const ChoiceCase& c = GetParam();
  std::vector<std::string> warnings;
  // Only the default choice can warn here, so a row with requests must leave warning empty.
  const auto chosen = c.requested.empty() ? scene::DefaultAnimations(c.all, warnings)
                                          : scene::NamedAnimations(c.all, c.requested);
  if (*c.error != '\0') {
    ASSERT_FALSE(chosen.ok());
    // The whole message is compared, so rewording an error means updating its row; warnings go
    // unchecked on this path.
    EXPECT_EQ(chosen.error().message, c.error);
    return;
  }
  ASSERT_TRUE(chosen.ok()) << chosen.error();
  // Order counts: requesting fly-1, Walk, walk-1 gives {1, 0}, the repeat of Walk under its other
  // name being dropped.
  EXPECT_EQ(*chosen, c.chosen);
  if (*c.warning == '\0') {
    EXPECT_TRUE(warnings.empty()) << warnings.front();
  } else {
    ASSERT_EQ(warnings.size(), 1u);
    // rfind from position 0 can match only at the start, making this a prefix test.
    EXPECT_EQ(warnings[0].rfind(c.warning, 0), 0u) << warnings[0];
  }
}

// Blender's default export of two objects, each with an action: four takes, one object each.
const std::vector<AnimationInfo> kPerObject{
    {"Cam|CamAction", {"Cam"}}, {"Cam|RigAction", {"Cam"}}, {"Rig|CamAction", {"Rig"}}, {"Rig|RigAction", {"Rig"}}};

// Row names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, AnimationChoice,
    ::testing::Values(
        ChoiceCase{"AllWhenNoneShareANode", {{"Walk", {"A"}}, {"Fly", {"B"}}}, {}, {0, 1}, "", ""},
        ChoiceCase{"EachObjectsOwnAction", kPerObject, {}, {0, 3}, "", "the file holds a take for every action"},
        ChoiceCase{"NoOwnActionAsksForAChoice",
                   {{"Cam|Fly", {"Cam"}}, {"Cam|Orbit", {"Cam"}}},
                   {},
                   {},
                   "node 'Cam' is moved by the takes 'Cam|Fly', 'Cam|Orbit' and the file does not say which one it "
                   "plays; name one take per object with --animation (for example --animation 'Cam|Fly'), or export "
                   "with All Actions off",
                   ""},
        ChoiceCase{"OtherNamesSharingANodeAskForAChoice",
                   {{"Take 001", {"Cam"}}, {"Take 002", {"Cam"}}},
                   {},
                   {},
                   "animation 'Take 001' and animation 'Take 002' both animate node 'Cam'; choose one animation with "
                   "--animation (the file has 'Take 001', 'Take 002')",
                   ""},
        ChoiceCase{"NamedInTheOrderGiven", kPerObject, {"Rig|CamAction", "Cam|RigAction"}, {2, 1}, "", ""},
        ChoiceCase{"ByOtherNameAsByName",
                   {{"Walk", {"A"}, "walk-1"}, {"Fly", {"B"}, "fly-1"}},
                   {"fly-1", "Walk", "walk-1"},
                   {1, 0},
                   "",
                   ""},
        ChoiceCase{"ByNumberWhereNoNameMatches", kPerObject, {"3", "3"}, {3}, "", ""},
        ChoiceCase{"UnnamedListedByNumber",
                   {{"", {"A"}}, {"Fly", {"B"}}},
                   {"Run"},
                   {},
                   "no animation 'Run' in the file; it has 0, 'Fly'",
                   ""},
        ChoiceCase{"NumbersWithLeadingZerosAreNames", kPerObject, {"01"}, {},
                   "no animation '01' in the file; it has 'Cam|CamAction', 'Cam|RigAction', 'Rig|CamAction', "
                   "'Rig|RigAction'",
                   ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
