// The command line itself: usage errors, --version, and --help, whose every example runs.
#include <algorithm>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ToolRun.h"

namespace clitest {
namespace {

// Adds nothing to ToolTest; it gives the single tests below a suite name of their own.
class UsageTest : public ToolTest {};

// One refused command line. The name becomes the end of the test's name, so it must be unique
// among the rows and hold only letters, digits or underscores.
struct Usage {
  const char* name;
  std::vector<std::string> args;
  const char* message;  ///< part of standard error
};

// SetUp runs anew for each row, so no row sees files left by another.
class UsageErrorTest : public ToolTest, public ::testing::WithParamInterface<Usage> {};

// A command line that is not understood exits 2 with the reason and a hint, and writes nothing.
TEST_P(UsageErrorTest, ExitsTwoWithTheReasonAndWritesNothing) {
  // The snapshot holds contents as well as names, so a changed or removed input file fails the
  // comparison just as a new output file does.
  const auto before = Snapshot(work);
  const RunResult r = Tool(GetParam().args);
  // Status 2 is kept for command lines that are refused; a module that cannot be loaded gives 1 in
  // the tests further down.
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Snapshot(work), before);
}

// Both paths are relative to the working folder, where the tool is started and where SetUp puts
// the copies.
const std::string kScene = "examples/terrain.gltf";
const std::string kScript = "examples/flight.scr";

// Each message is matched as a part of standard error, so a row pins only the wording it spells
// out; a "\n" at either end also pins where a line starts or stops. ImportOverTheBaseScene writes
// the same file in two ways, "./examples/terrain.gltf" and "examples/terrain.gltf", so comparing
// the typed strings would not catch it. FirstUnknownInTypedOrder has two unknown options and
// expects the first to be named. The lambda at the end turns the row's name into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Rows, UsageErrorTest,
    ::testing::Values(
        Usage{"NoCommand", {}, "a command: export, import, cameras, plot or help"},
        Usage{"UnknownCommand", {"render", kScene}, "render"},
        Usage{"UnknownOption", {"export", kScene, "out.scr", "--bogus"}, "--bogus"},
        Usage{"ExportWithoutOutput", {"export", kScene}, "OUT"},
        Usage{"FramesWithoutEnd", {"export", kScene, "out.scr", "--frames", "5"}, "'5' is not START:END"},
        Usage{"FramesNotNumbers", {"export", kScene, "out.scr", "--frames", "a:b"}, "'a:b' is not START:END"},
        Usage{"FramesReversed", {"export", kScene, "out.scr", "--frames", "10:2"}, "the start frame lies after the end frame"},
        Usage{"FpsNotDividingTicks",
              {"export", kScene, "out.scr", "--fps", "7"},
              "--fps: '7' is not a frame rate tolvarin keeps; it takes 1, 2, 3, 4, 5, 6, 8, 10, 12, 15, 16, 20, 24, 25, 30"},
        Usage{"FpsListsTheConformedRates", {"cameras", kScene, "--fps", "29.5"}, "and 23.976 (24000/1001), 29.97 (30000/1001)"},
        Usage{"FpsZero", {"cameras", kScene, "--fps", "0"}, "'0' is not a frame rate"},
        Usage{"AspectWithoutColon", {"cameras", kScene, "--aspect", "16x9"}, "'16x9' is not W:H"},
        Usage{"AspectZero", {"import", kScript, "-o", "out.glb", "--aspect", "0:1"}, "'0:1' is not W:H"},
        Usage{"ImportWithoutOutput", {"import", kScript}, "--output"},
        Usage{"ImportOutputNotGltf", {"import", kScript, "-o", "out.obj"}, "'out.obj' is not a scene file tolvarin writes: .gltf, .glb"},
        Usage{"ExportOverTheScene", {"export", kScene, kScene}, "is the scene file; the input is never overwritten"},
        Usage{"ImportOverTheBaseScene",
              {"import", kScript, "-o", "./examples/terrain.gltf", "--scene", kScene},
              "is the base scene; the input is never overwritten"},
        Usage{"ErrorPointsToTheCommandsHelp",
              {"export", kScene, "out.scr", "--frames", "x"},
              "\nRun 'tolvarin help export' for the options of export and examples.\n"},
        Usage{"ErrorWithoutACommandPointsToTheHelp", {"--bogus"}, "\nRun 'tolvarin help' for the commands and options.\n"},
        // A command line that parses but cannot be carried out speaks as a usage error too.
        Usage{"RefusedCommandLinePointsToTheHelp",
              {"export", kScene, kScene},
              "tolvarin: usage: 'examples/terrain.gltf' is the scene file; the input is never overwritten\n"
              "Run 'tolvarin help export' for the options of export and examples.\n"},
        Usage{"HelpOfNoCommand", {"help", "render"}, "there is no command 'render'; the commands are export, import"},
        Usage{"HelpOfAMistypedCommand", {"help", "imoprt"}, "there is no command 'imoprt'; did you mean 'import'?\n"},
        Usage{"SceneToStandardOutputNeedsAFormat",
              {"import", kScript, "-o", "-"},
              "a scene written to standard output needs --format (.gltf, .glb"},
        Usage{"FormatOfNoWriter", {"import", kScript, "-o", "-", "--format", "obj"}, "'obj' is not a scene format tolvarin writes"},
        Usage{"FormatBesideAFileName",
              {"import", kScript, "-o", "out.glb", "--format", "gltf"},
              "the extension of 'out.glb' chooses its format"},
        Usage{"StandardInputTwice",
              {"import", "-", "-o", "out.glb", "--scene", "-"},
              "the script and the base scene cannot both come from standard input"},
        // A mistyped word is named as typed, with the nearest known one.
        Usage{"MistypedCommand", {"exprot", "a.glb", "x.scr"},
              "tolvarin: usage: there is no command 'exprot'; did you mean 'export'?\n"},
        Usage{"UnlikeAnyCommand", {"xyz"}, "there is no command 'xyz'; the commands are export, import, cameras, plot and help\n"},
        Usage{"MistypedExportOption", {"export", kScene, "x.scr", "--camra", "FlightCam"},
              "usage: export has no option '--camra'; did you mean '--camera'?\nRun 'tolvarin help export'"},
        Usage{"MistypedOptionWithValue", {"export", kScene, "x.scr", "--frmaes=0:5"},
              "usage: export has no option '--frmaes'; did you mean '--frames'?\n"},
        Usage{"MistypedImportOption", {"import", kScript, "-o", "x.glb", "--nmae", "Cam"},
              "usage: import has no option '--nmae'; did you mean '--name'?\n"},
        Usage{"MistypedCamerasOption", {"cameras", kScene, "--jsno"}, "usage: cameras has no option '--jsno'; did you mean '--json'?\n"},
        Usage{"MistypedPlotOption", {"plot", kScene, "-o", "x.svg", "--evrey", "4"},
              "usage: plot has no option '--evrey'; did you mean '--every'?\n"},
        Usage{"MistypedGlobalOption", {"--quite", "cameras", kScene}, "usage: tolvarin has no option '--quite'; did you mean '--quiet'?\n"},
        Usage{"FirstUnknownInTypedOrder", {"export", kScene, "x.scr", "--clasic", "--dailog"},
              "usage: export has no option '--clasic'; did you mean '--classic'?\n"},
        Usage{"ShortOptionWithoutAHint", {"export", kScene, "x.scr", "-x"}, "usage: export has no option '-x'\n"},
        Usage{"NameNotUtf8", {"import", kScript, "-o", "out.glb", "--name", "Cam\xff"}, "'Cam\\xff' is not valid UTF-8 text"}),
    [](const ::testing::TestParamInfo<Usage>& info) { return std::string(info.param.name); });

// --quiet and --module belong to the whole tool and may stand before or after the command.
TEST_F(UsageTest, GlobalOptionsStandBeforeOrAfterTheCommand) {
  // The first list names its type so that the loop can deduce the element type for the plain
  // braces after it. Each command writes its own file, a.scr to d.scr, so no run meets the output
  // of another.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--quiet", "export", kScene, "a.scr"}, {"export", kScene, "b.scr", "--quiet"},
        {"export", "-q", kScene, "c.scr"}, {"export", kScene, "d.scr", "--module", TOLVARIN_MODULE_PATH, "-q"}}) {
    const RunResult r = Tool(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "") << args.back();
  }
  // No such module exists, and the option stands after the command. The failure shows that
  // --module is heeded there too, and status 1 instead of 2 that the command line itself was
  // accepted.
  const RunResult broken = Tool({"cameras", kScene, "--module", "nothing.dle", "--version"});
  EXPECT_EQ(broken.status, 1);
  EXPECT_NE(broken.err.find("cannot load the module"), std::string::npos) << broken.err;
}

// A script holds no times: the import's rate comes from its base scene, else 30, and the help
// says so; the commands that read a scene say the scene's key times choose it.
TEST_F(UsageTest, TheFpsDefaultSaysWhereTheRateComesFrom) {
  // The closing bracket is part of the text, so nothing may follow the 30 inside it. For export
  // and cameras the wording differs, since they have no base scene to name.
  EXPECT_NE(Tool({"help", "import"}).out.find("(default: the rate of the --scene, chosen from its key times; else 30)"),
            std::string::npos);
  for (const char* command : {"export", "cameras"}) {
    EXPECT_NE(Tool({"help", command}).out.find("(default: chosen from the scene's key times, else 30)"), std::string::npos)
        << command;
  }
}

// `tolvarin help COMMAND` is `tolvarin COMMAND --help`.
TEST_F(UsageTest, HelpCommandIsHelpOption) {
  // Only the two outputs are compared here, and two empty ones would be equal too. The loop below
  // therefore also asks for status 0 and for the usage line of the command.
  EXPECT_EQ(Tool({"help"}).out, Tool({"--help"}).out);
  for (const char* command : {"export", "import", "cameras", "help"}) {
    const RunResult help = Tool({"help", command});
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_EQ(help.out, Tool({command, "--help"}).out) << command;
    EXPECT_NE(help.out.find("Usage: tolvarin " + std::string(command)), std::string::npos) << help.out;
  }
  // The help speaks of what the user sees, not of dialog numbers.
  for (const char* command : {"export", "import"}) {
    // Matches any dialog number that starts with 10, such as "dialog 104".
    const std::string text = Tool({"help", command}).out;
    EXPECT_EQ(text.find("dialog 10"), std::string::npos) << text;
  }
}

TEST_F(UsageTest, VersionIsTheModulesVersionResource) {
  const RunResult r = Tool({"--version"});
  EXPECT_EQ(r.status, 0) << r.err;
  // rfind from position 0 can match only at the very start, so this is a prefix test that does not
  // search the rest of the output. The prefix stops after the opening quote: the file version
  // itself is not compared.
  EXPECT_EQ(r.out.rfind("tolvarin " TOLVARIN_VERSION " (module Tolvarin.dle, file version \"", 0), 0u) << r.out;
}

TEST_F(UsageTest, ModuleThatCannotBeLoadedIsAFailure) {
  // This file exists but holds no module, unlike the nothing.dle above, which is not there at all.
  // The tool gets the bare name because it runs in the folder Path points into.
  WriteFile(Path("Broken.dle"), "not a module");
  const RunResult r = Tool({"--module", "Broken.dle", "--version"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("tolvarin: error: cannot load the module"), std::string::npos) << r.err;
}

/// The example command lines of a help text, split into words.
std::vector<std::vector<std::string>> ExamplesOf(const std::string& help) {
  std::vector<std::vector<std::string>> examples;
  // A help text without "Examples:" makes substr throw std::out_of_range, which fails the calling
  // test. OptionsOfHelp would take the whole text instead.
  std::istringstream lines(help.substr(help.find("Examples:")));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<std::string> args;
    std::string word;
    // Blank lines and lines that start with another word are passed over, the heading among them.
    // The program name is dropped, so "tolvarin export a.gltf b.scr" becomes export, a.gltf,
    // b.scr, ready for Tool.
    if (!(words >> word) || word != "tolvarin") continue;
    while (words >> word) args.push_back(word);
    examples.push_back(args);
  }
  return examples;
}

// The help documents every command and option with an example, and every example works, run
// from a folder laid out as the repository's top folder.
TEST_F(UsageTest, HelpShowsAWorkingExampleOfEveryCommandAndOption) {
  fs::create_directories(Path("build/release/bin"));
  // The link lets examples name the module by its path in the build tree. A relative target would
  // be looked up from the link's own folder, not from where the tests were started.
  fs::create_symlink(TOLVARIN_MODULE_PATH, Path("build/release/bin/Tolvarin.dle"));
  const RunResult top = Tool({"--help"});
  ASSERT_EQ(top.status, 0);
  for (const char* command : {"export", "import", "cameras"}) {
    // The line break, the two spaces before and the space after make this match the command's own
    // line in the list, not a mention of it in a sentence or an example.
    EXPECT_NE(top.out.find("\n  " + std::string(command) + " "), std::string::npos) << command;
  }
  // All four help texts share one working folder, so what an example writes is still there for the
  // examples after it, those of later help texts included.
  for (const std::vector<std::string>& help : {std::vector<std::string>{"--help"}, {"export", "--help"},
                                               {"import", "--help"}, {"cameras", "--help"}}) {
    const RunResult r = Tool(help);
    ASSERT_EQ(r.status, 0) << help[0];
    const auto examples = ExamplesOf(r.out);
    ASSERT_FALSE(examples.empty()) << help[0];
    for (const std::string& option : OptionsOfHelp(r.out)) {
      // The option must stand as a word of its own: "--fps=24" does not count for --fps, nor "-o"
      // for --output.
      const bool shown = std::any_of(examples.begin(), examples.end(), [&](const std::vector<std::string>& e) {
        return std::find(e.begin(), e.end(), option) != e.end();
      });
      EXPECT_TRUE(shown) << "no example of " << option << " in the help of " << help[0];
    }
    for (const std::vector<std::string>& example : examples) {
      std::string line;
      // Each word gets a space before it, so "tolvarin" followed by line reads as the command was
      // typed, both for the shell and in the failure message.
      for (const std::string& w : example) line += " " + w;
      // A pipe into the tool shows standard input; it runs through the shell.
      const bool piped = std::find(example.begin(), example.end(), "|") != example.end();
      // Tool starts the program without a shell and would hand it "|" as an argument. In Sh,
      // pipefail makes a failure on either side of the pipe show in the status.
      const RunResult run = piped ? Sh("tolvarin" + line) : Tool(example);
      // Here the tool has no terminal: an example that shows its dialog there says so instead.
      const bool needsTerminal = std::find(example.begin(), example.end(), "--dialog") != example.end();
      // Standard input is /dev/null or a pipe here and both outputs are pipes, so an example with
      // --dialog has to be refused with 2; the others must succeed.
      EXPECT_EQ(run.status, needsTerminal ? 2 : 0) << "tolvarin" << line << "\n" << run.err;
    }
  }
}

} // namespace
} // namespace clitest
