// The manual page and the bash completion that the build makes from the tool's tables: every
// command, option, format and example of the tables is in them, and the completion completes
// with Debian's bash-completion loaded and without it.
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ToolRun.h"
#include "cli/Arguments.h"
#include "formats/SceneFormats.h"
#include "plot/PlotFile.h"
#include "script/ScriptFormat.h"

namespace clitest {
namespace {

// Holds the built manual page and bash completion against the tables the tool itself uses, so an
// entry added to a table but lost from either output fails here. The ManualPage tests search the
// page's text for entries in the roff spelling the page should use, and let groff parse it. The
// CompletionTest cases fill a folder with sample files, run the completion function in a new bash
// for each command line, and compare the words it offers as sets. Each of those cases runs twice,
// with and without bash-completion sourced first.
const fs::path kManualPage = TOLVARIN_MANUAL_PAGE;
const fs::path kCompletion = TOLVARIN_COMPLETION;
// A fixed system path: where it is missing, only the runs that need it are skipped.
const fs::path kBashCompletion = "/usr/share/bash-completion/bash_completion";

// A "-" becomes "\-", so "--fps" is searched for as "\-\-fps". Option names and examples must go
// through this before a search, or the text would not match the escaped page.
std::string Roff(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '-' ? std::string("\\-") : std::string(1, c);
  return out;
}

/// The page's section from ".SH title" to the next ".SH".
std::string Section(const std::string& page, const std::string& title) {
  // The newlines on both sides make the title match a whole heading line. A missing section gives
  // an empty string, in which every later search for an entry fails.
  const std::size_t start = page.find("\n.SH " + title + "\n");
  if (start == std::string::npos) return {};
  // Searching from start + 1 keeps the section's own heading from ending it. For the last section
  // find gives npos, and substr then cuts the oversized length down to the rest of the page.
  return page.substr(start, page.find("\n.SH ", start + 1) - start);
}

std::string Upper(std::string text) {
  // toupper is undefined for negative values, which a plain char can hold, hence the cast to
  // unsigned char first.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

TEST(ManualPage, ListsEveryCommandOptionFormatAndExampleOfTheTables) {
  const std::string page = ReadFile(kManualPage);
  ASSERT_FALSE(page.empty()) << kManualPage;
  EXPECT_EQ(page.find('@'), std::string::npos) << "a field of the template was left unfilled";
  const cli::CommandTable table = cli::DescribeCommandLine();
  // With no commands the loop below would pass without checking anything.
  ASSERT_FALSE(table.commands.empty());
  const std::string commands = Section(page, "COMMANDS");
  const std::string examples = Section(page, "EXAMPLES");
  for (const cli::OptionEntry& option : table.global) {
    for (const std::string& name : option.names) {
      EXPECT_NE(Section(page, "GLOBAL OPTIONS").find("\\fB" + Roff(name) + "\\fR"), std::string::npos) << name;
    }
  }
  for (const cli::CommandEntry& command : table.commands) {
    SCOPED_TRACE(command.name);
    // The leading newline asks for the command at the start of a line, so a mention of it inside a
    // sentence does not count.
    EXPECT_NE(commands.find("\n\\fB" + command.name + "\\fR"), std::string::npos);
    const std::string options = Section(page, Upper(command.name) + " OPTIONS");
    ASSERT_FALSE(options.empty());
    for (const cli::OptionEntry& argument : command.arguments) {
      EXPECT_NE(options.find("\\fI" + argument.value + "\\fR"), std::string::npos) << argument.value;
    }
    for (const cli::OptionEntry& option : command.options) {
      for (const std::string& name : option.names) {
        EXPECT_NE(options.find("\\fB" + Roff(name) + "\\fR"), std::string::npos) << name;
      }
    }
    for (const std::string& example : command.examples) {
      // An example has to fill a line of its own, with its dashes escaped.
      EXPECT_NE(examples.find("\n" + Roff(example) + "\n"), std::string::npos) << example;
    }
  }
  const std::string formats = Section(page, "SCENE FORMATS");
  for (const formats::SceneFormat* format : formats::AllFormats()) {
    EXPECT_NE(formats.find("\\fB" + std::string(format->name) + "\\fR"), std::string::npos) << format->name;
    for (std::string_view e : format->extensions) {
      EXPECT_NE(formats.find("\\fI" + std::string(e) + "\\fR"), std::string::npos) << e;
    }
  }
}

TEST(ManualPage, GroffReadsItWithoutAWarning) {
  // The argument after the -c script becomes $0, so the page's path needs no quoting inside the
  // script text. Status 77 is kept for a missing groff, to tell a skip from a failure. With -z
  // groff prints no page, and -ww turns on all its warnings.
  const RunResult r = clitest::Run(fs::current_path(), "/bin/sh",
                          {"-c", "command -v groff >/dev/null || exit 77; groff -man -Tutf8 -ww -z \"$0\"",
                           kManualPage.string()});
  if (r.status == 77) GTEST_SKIP() << "groff is missing (scripts/install-deps installs groff-base)";
  EXPECT_EQ(r.status, 0) << r.err;
  // groff can warn and still exit with 0, so the status alone would not show a warning.
  EXPECT_EQ(r.err, "");
}

// The parameter says whether bash-completion is sourced before the tool's own completion; the
// expected words are the same either way.
class CompletionTest : public ToolTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    ToolTest::SetUp();
    if (GetParam() && !fs::exists(kBashCompletion)) {
      GTEST_SKIP() << "bash-completion is not installed (scripts/install-deps installs it)";
    }
    // A file of every extension the tool knows, one it does not, and a folder.
    for (const formats::SceneFormat* format : formats::AllFormats()) {
      // Scene and picture extensions carry their own dot, while kScriptExtension has none and gets
      // one below.
      for (std::string_view e : format->extensions) WriteFile(Path("files/a" + std::string(e)), "");
    }
    for (const std::string& e : PictureExtensions()) WriteFile(Path("files/a" + e), "");
    WriteFile(Path("files/a." + std::string(kScriptExtension)), "");
    WriteFile(Path("files/a.dle"), "");
    WriteFile(Path("files/a.txt"), "");
    fs::create_directories(Path("files/sub"));
  }

  /// The words bash offers at the end of line, as the shell would ask _tolvarin for them.
  std::set<std::string> Complete(const std::string& line) const {
    std::string script = GetParam() ? "source " + kBashCompletion.string() + "\n" : "";
    // The line is put between single quotes, so it must not hold one itself. read drops a trailing
    // blank, so an empty word is added for it: "tolvarin export " gives three words and COMP_CWORD
    // 2, asking for a new argument, while "tolvarin export" gives COMP_CWORD 1 and asks to
    // complete "export".
    script += "source " + kCompletion.string() + "\n"
              "COMP_LINE='" + line + "'\nCOMP_POINT=${#COMP_LINE}\n"
              "read -ra COMP_WORDS <<< \"$COMP_LINE\"\n"
              "[[ $COMP_LINE == *' ' ]] && COMP_WORDS+=('')\n"
              "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
              "_tolvarin\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
    // Written beside the files folder and not in it, so the script is not among the files bash can
    // offer.
    WriteFile(Path("complete.sh"), script);
    // Through Shell, so that the completion finds this build's tolvarin on PATH.
    const RunResult r = clitest::Shell(Path("files"), "bash --norc --noprofile '" + Path("complete.sh").string() + "'");
    EXPECT_EQ(r.status, 0) << line << "\n" << r.err;
    std::set<std::string> words;
    std::istringstream lines(r.out);
    // With nothing to offer, printf still prints one empty line; dropping it makes that an empty
    // set.
    for (std::string w; std::getline(lines, w);) {
      if (!w.empty()) words.insert(w);
    }
    return words;
  }

  static std::vector<std::string> PictureExtensions() {
    std::vector<std::string> list;
    const std::string text = plot::PlotExtensions();
    // Cuts the extensions out of a text list: in ".svg, .png" the dots at 0 and 6 start the two
    // entries, the first ending at the comma and the last at the end of the text. A dot anywhere
    // else in the text would be taken for an extension too.
    for (std::size_t at = text.find('.'); at != std::string::npos; at = text.find('.', at + 1)) {
      list.push_back(text.substr(at, text.find_first_of(" ,", at) - at));
    }
    return list;
  }

  /// "a.gltf", "a.glb", ... for extensions, and the folder.
  static std::set<std::string> FilesOf(const std::vector<std::string>& extensions) {
    std::set<std::string> files{"sub"};
    for (const std::string& e : extensions) files.insert("a" + e);
    return files;
  }

  static std::vector<std::string> SceneExtensions(bool writing) {
    std::vector<std::string> list;
    for (const formats::SceneFormat* format : formats::AllFormats()) {
      // A format without a write function can be read but not offered as an output.
      if (writing && !format->write) continue;
      for (std::string_view e : format->extensions) list.emplace_back(e);
    }
    return list;
  }
};

TEST_P(CompletionTest, OffersEveryCommandAndOptionOfTheTables) {
  const cli::CommandTable table = cli::DescribeCommandLine();
  std::set<std::string> commands, global;
  for (const cli::CommandEntry& command : table.commands) commands.insert(command.name);
  for (const cli::OptionEntry& option : table.global) global.insert(option.names.begin(), option.names.end());
  EXPECT_EQ(Complete("tolvarin "), commands);
  EXPECT_EQ(Complete("tolvarin help "), commands);
  EXPECT_EQ(Complete("tolvarin -"), global);
  for (const cli::CommandEntry& command : table.commands) {
    // Global options stay on offer after a command, so each expected set starts from them.
    std::set<std::string> options = global;
    for (const cli::OptionEntry& option : command.options) options.insert(option.names.begin(), option.names.end());
    EXPECT_EQ(Complete("tolvarin " + command.name + " -"), options) << command.name;
    // After a global option too.
    EXPECT_EQ(Complete("tolvarin --quiet " + command.name + " --"), [&] {
      std::set<std::string> longOnes;
      for (const std::string& o : options) {
        // rfind from position 0 tests for a prefix: "--" leaves out the short names that "-" alone
        // would offer.
        if (o.rfind("--", 0) == 0) longOnes.insert(o);
      }
      return longOnes;
    }()) << command.name;
  }
}

TEST_P(CompletionTest, OffersFilesByWhatEachArgumentTakes) {
  std::vector<std::string> sceneOrScript = SceneExtensions(false);
  sceneOrScript.push_back("." + std::string(kScriptExtension));
  struct Case {
    std::string line;
    std::set<std::string> offered;
  };
  const Case cases[] = {
      {"tolvarin cameras ", FilesOf(SceneExtensions(false))},
      {"tolvarin export ", FilesOf(sceneOrScript)},
      {"tolvarin import ", FilesOf({"." + std::string(kScriptExtension)})},
      {"tolvarin import a.scr -o ", FilesOf(SceneExtensions(true))},
      {"tolvarin import a.scr --scene ", FilesOf(SceneExtensions(false))},
      {"tolvarin plot ", FilesOf(sceneOrScript)},
      {"tolvarin plot a.glb -o ", FilesOf(PictureExtensions())},
      {"tolvarin --module ", FilesOf({".dle"})},
      {"tolvarin export a.glb b.scr --format ", [] {
         // Format names are expected without the dot, "gltf" and not ".gltf", and with no file or
         // folder among them.
         std::set<std::string> bare;
         for (const std::string& e : SceneExtensions(false)) bare.insert(e.substr(1));
         return bare;
       }()},
  };
  for (const Case& c : cases) EXPECT_EQ(Complete(c.line), c.offered) << c.line;
  // These two check only that the value is among the words offered; others may come with it.
  EXPECT_EQ(Complete("tolvarin export a.glb b.scr --fps 2").count("24"), 1u);
  EXPECT_EQ(Complete("tolvarin import a.scr -o b.glb --aspect 1").count("16:9"), 1u);
}

// Camera names come from the file: offered as the text they are, never expanded or run as shell
// words; a scene that is not a regular file (a FIFO, which would hold the shell) is not read.
TEST_P(CompletionTest, OffersCamerasAsTextOnly) {
  std::string scene = ReadFile(Path("examples/terrain.gltf"));
  // The replacements are JSON source, so \" stays escaped in the file and the second camera's name
  // becomes * two  "spaces". An unquoted expansion would turn the star into file names and lose
  // the double blank.
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"\"FlightCam\"", "\"$(touch ran)\""},
                                 {"\"TowerCam\"", "\"* two  \\\"spaces\\\"\""}}) {
    ASSERT_NE(scene.find(from), std::string::npos) << from;
    scene.replace(scene.find(from), from.size(), to);
  }
  WriteFile(Path("files/odd.gltf"), scene);
  ASSERT_EQ(Sh("mkfifo files/pipe.gltf").status, 0);

  EXPECT_EQ(Complete("tolvarin export odd.gltf x.scr --camera "),
            (std::set<std::string>{"#1", "#2", "$(touch ran)", "Tower/* two  \"spaces\""}));
  EXPECT_EQ(Complete("tolvarin plot odd.gltf -o x.png --camera Tower/"), (std::set<std::string>{"Tower/* two  \"spaces\""}));
  // The shell runs in the files folder, so a name run as a command would have left "ran" there.
  EXPECT_FALSE(fs::exists(Path("files/ran")));
  // Opening a FIFO that nobody writes to blocks, so reading it would hang the test instead of
  // failing it.
  EXPECT_EQ(Complete("tolvarin export pipe.gltf x.scr --camera "), std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(BashCompletion, CompletionTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "WithBashCompletion" : "WithoutBashCompletion");
                         });

} // namespace
} // namespace clitest
