// Why a module operation ended as it did, from what was seen: a dialog's end decides before what
// the module did after it, a message box before a failed allocation, and nothing seen is said to
// be nothing seen.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/ModuleOutcome.h"
#include "cli/UnknownWords.h"
#include "resources/resource.h"

namespace {

using cli::Observations;
using cli::OperationEnd;
using runtime::ui::DialogEndRecord;

// Checks two decisions behind the tool's messages: which cause Classify gives for a module
// operation, and which command NearestWord suggests for a mistyped one. The Classify rows often
// hold several signs at once, such as a cancelled dialog together with low memory, so they fix
// which sign wins and not just that each is recognised. The last two rows make sure that a failure
// without any sign stays unexplained.
TEST(Classify, TakesTheFirstCauseThatHolds) {
  // The records share one dialog and differ only in its result: 1 for OK, 0 for cancel, -1 for a
  // dialog that could not be created.
  const DialogEndRecord ok{IDD_EXPORT_OPTIONS, 1}, cancelled{IDD_EXPORT_OPTIONS, 0}, broken{IDD_EXPORT_OPTIONS, -1};
  const struct {
    const char* name;
    Observations seen;
    OperationEnd end;
  } cases[] = {
      {"success, whatever else", {1, {cancelled}, {"a box"}, false, false, true}, OperationEnd::Succeeded},
      {"refused answer closes the dialog", {0, {cancelled}, {}, true, false, false}, OperationEnd::AnswerRefused},
      {"terminal failed", {0, {cancelled}, {}, false, true, false}, OperationEnd::TerminalFailed},
      {"dialog not created", {0, {broken}, {}, false, false, false}, OperationEnd::DialogFailed},
      {"cancelled", {0, {cancelled}, {}, false, false, false}, OperationEnd::Cancelled},
      {"cancelled in a low memory", {0, {cancelled}, {}, false, false, true}, OperationEnd::Cancelled},
      {"box after OK", {0, {ok}, {"Error writing to output file!"}, false, false, false}, OperationEnd::MessageShown},
      {"box before memory", {0, {ok}, {"Invalid file format!"}, false, false, true}, OperationEnd::MessageShown},
      {"memory after OK", {0, {ok}, {}, false, false, true}, OperationEnd::OutOfMemory},
      {"nothing seen after OK", {0, {ok}, {}, false, false, false}, OperationEnd::Unexplained},
      {"nothing seen at all", {0, {}, {}, false, false, false}, OperationEnd::Unexplained},
  };
  for (const auto& c : cases) EXPECT_EQ(cli::Classify(c.seen), c.end) << c.name;
}

// An empty hint means no suggestion. "x" is four edits from even the shortest commands, "plot" and
// "help", too far to count as a slip.
TEST(NearestWord, HintsSlipsAndNotStrangers) {
  const std::vector<std::string> commands{"export", "import", "cameras", "plot", "help"};
  const struct {
    const char* typed;
    const char* hint;
  } cases[] = {{"exprot", "export"}, {"expor", "export"}, {"imprt", "import"}, {"camera", "cameras"},
               {"plto", "plot"},     {"hlep", "help"},    {"render", ""},      {"x", ""},
               {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(cli::NearestWord(c.typed, commands), c.hint) << c.typed;
  // Two neighbouring letters swapped count as one edit; as plain replacements, "ro" for "or" would
  // cost two.
  EXPECT_EQ(cli::TypingDistance("exprot", "export"), 1u);
  EXPECT_EQ(cli::TypingDistance("", "abc"), 3u);
  // Replace k by s and e by i, then add g.
  EXPECT_EQ(cli::TypingDistance("kitten", "sitting"), 3u);
}

} // namespace
