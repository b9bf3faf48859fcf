// `tolvarin export|import --dialog` at a terminal: a tmux pane of 100 by 30 cells, read and typed
// into as a person would. The golden captures are the whole screen; set TOLVARIN_UPDATE_GOLDEN=1
// to write them again after a deliberate change, then look at the diff.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>

#include "tests/support/TestFiles.h"
#include "TmuxPane.h"

namespace dialogtest {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::size_t LineCount(const std::string& text) {
  std::size_t lines = 0;
  for (const char c : text) lines += c == '\n' ? 1 : 0;
  return lines;
}

/// The line of screen that holds text, or "".
std::string LineWith(const std::string& screen, const std::string& text) {
  std::istringstream lines(screen);
  for (std::string line; std::getline(lines, line);)
    if (line.find(text) != std::string::npos) return line;
  return "";
}

/// The cell (row, column) where text starts on a plain screen capture; columns count characters.
std::pair<int, int> CellOf(const std::string& screen, const std::string& text) {
  std::istringstream lines(screen);
  int row = 0;
  for (std::string line; std::getline(lines, line); ++row) {
    const std::size_t at = line.find(text);
    if (at == std::string::npos) continue;
    int col = 0;
    for (std::size_t i = 0; i < at; ++i) col += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80 ? 1 : 0;
    return {row, col};
  }
  ADD_FAILURE() << "no \"" << text << "\" on the screen:\n" << screen;
  return {0, 0};
}

/// A press and a release of the first button at a cell, as a terminal reports them (X10).
std::string MouseClick(int row, int col) {
  const auto at = [&](int button) {
    return std::string("\x1b[M") + static_cast<char>(32 + button) + static_cast<char>(33 + col) +
           static_cast<char>(33 + row);
  };
  return at(0) + at(3);
}

class TerminalTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is missing (run scripts/install-deps)";
    dir = testsupport::MakeTempFolder("dialog");
    ASSERT_FALSE(dir.empty()) << "cannot make a scratch folder";
    for (const char* name : {"terrain.gltf", "flight.scr"})
      fs::copy_file(fs::path(TOLVARIN_EXAMPLES) / name, dir / name);
    // The example scene's two cameras and a third, so that the list has a line to move to.
    const ProgramRun made = RunProgram(
        {TOLVARIN_EXE, "import", "flight.scr", "-o", "three.gltf", "--scene", "terrain.gltf", "--name", "OrbitCam"},
        dir);
    ASSERT_EQ(made.status, 0) << made.out;
  }
  void TearDown() override { testsupport::RemoveFolder(dir.string()); }

  std::unique_ptr<TmuxPane> Start(std::vector<std::string> args, int cols = 100, int rows = 30) {
    args.insert(args.begin(), TOLVARIN_EXE);
    auto pane = std::make_unique<TmuxPane>(dir, args, cols, rows);
    EXPECT_TRUE(pane->Started());
    return pane;
  }

  /// Waits for the screen to equal the golden capture name.
  void ExpectGolden(const TmuxPane& pane, const std::string& name, const std::string& ready) {
    const fs::path golden = fs::path(TOLVARIN_DIALOG_DATA) / name;
    if (std::getenv("TOLVARIN_UPDATE_GOLDEN") != nullptr) {
      ASSERT_TRUE(pane.WaitFor(ready));
      // Written once the screen has stopped changing.
      std::string screen = pane.Screen();
      for (std::string again; (again = pane.WaitFor(screen, true).value_or("")) != screen || again != pane.Screen();)
        screen = pane.Screen();
      std::ofstream(golden, std::ios::binary) << screen;
    }
    const std::string expected = ReadText(golden);
    ASSERT_FALSE(expected.empty()) << "missing " << golden;
    EXPECT_TRUE(pane.WaitFor(expected, true)) << "expected:\n" << expected << "shown:\n" << pane.Screen();
  }

  fs::path dir;
};

TEST_F(TerminalTest, TheExportDialogStandsAsItsTemplatePutsIt) {
  const auto pane = Start({"export", "three.gltf", "out.scr", "--dialog"});
  ExpectGolden(*pane, "export-dialog.txt", "Cancel");
  pane->Keys({"Escape"});
  EXPECT_EQ(pane->WaitForExit(), 1);
}

TEST_F(TerminalTest, TheImportDialogStandsAsItsTemplatePutsIt) {
  const auto pane = Start({"import", "flight.scr", "-o", "named.gltf", "--scene", "three.gltf", "--dialog"});
  ExpectGolden(*pane, "import-dialog.txt", "Cancel");
  pane->Keys({"Escape"});
  EXPECT_EQ(pane->WaitForExit(), 1);
}

// The third camera by arrows, "Use camera keys" unticked, the start frame raised three times by
// its spinner, Enter: the script is the one the flags for that camera and range write.
TEST_F(TerminalTest, ArrowsSpaceAndEnterExportTheChosenCameraAndFrames) {
  const auto pane = Start({"export", "three.gltf", "out.scr", "--dialog"});
  ASSERT_TRUE(pane->WaitFor("Cancel"));
  pane->Keys({"Down", "Down", "Tab", "Tab", "Space", "Tab", "Up", "Up", "Up"});
  ASSERT_TRUE(pane->WaitFor("Start frame: 3")) << pane->Screen();
  pane->Keys({"Enter"});
  ASSERT_EQ(pane->WaitForExit(), 0) << pane->Stderr();
  EXPECT_NE(pane->History().find("wrote 'out.scr': camera 'OrbitCam', 286 frames"), std::string::npos)
      << pane->History();

  const ProgramRun flags =
      RunProgram({TOLVARIN_EXE, "export", "three.gltf", "flags.scr", "--camera", "OrbitCam", "--frames", "3:288"}, dir);
  ASSERT_EQ(flags.status, 0) << flags.out;
  const std::string written = ReadText(dir / "out.scr"), expected = ReadText(dir / "flags.scr");
  EXPECT_EQ(LineCount(written), LineCount(expected));
  EXPECT_EQ(LineCount(written), 288u); // the header and 286 frames
  EXPECT_EQ(written.substr(0, written.find('\n')), expected.substr(0, expected.find('\n')));
  EXPECT_EQ(written, expected);
}

// The flags are the person's starting point: the dialog opens with them applied, and what the
// person changes wins.
TEST_F(TerminalTest, FlagsSetTheDialogUpForThePerson) {
  const auto pane =
      Start({"export", "three.gltf", "out.scr", "--dialog", "--camera", "TowerCam", "--frames", "5:20", "--classic"});
  ASSERT_TRUE(pane->WaitFor("Cancel"));
  const std::string screen = pane->Screen();
  EXPECT_NE(LineWith(screen, "Use camera keys").find("[ ]"), std::string::npos) << screen;
  EXPECT_NE(LineWith(screen, "Write VistaPro 4.0 file").find("[ ]"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Start frame: 5"), std::string::npos) << screen;
  EXPECT_NE(screen.find("End frame: 20"), std::string::npos) << screen;
  EXPECT_NE(LineWith(pane->Screen(true), "TowerCam").find("\x1b[1;7m"), std::string::npos); // selected, focused
  pane->Keys({"Up", "Enter"});
  ASSERT_EQ(pane->WaitForExit(), 0) << pane->Stderr();
  EXPECT_NE(pane->History().find("wrote 'out.scr': camera 'FlightCam', 16 frames at 24 fps, classic dialect"),
            std::string::npos)
      << pane->History();
}

TEST_F(TerminalTest, EscapeWritesNothing) {
  const auto pane = Start({"export", "three.gltf", "out.scr", "--dialog"});
  ASSERT_TRUE(pane->WaitFor("Cancel"));
  pane->Keys({"Down", "Escape"});
  EXPECT_EQ(pane->WaitForExit(), 1);
  EXPECT_FALSE(fs::exists(dir / "out.scr"));
  // The terminal is back in its normal mode: the alternate screen is gone with the dialog.
  EXPECT_EQ(pane->Screen().find("Cancel"), std::string::npos) << pane->Screen();
}

// "Use camera keys" ticked disables the frame controls: they are drawn dim until it is unticked.
TEST_F(TerminalTest, TheFrameSpinnersAreDimWhileCameraKeysAreUsed) {
  const std::regex dim("\x1b\\[(\\d+;)*2[;m]");
  const auto pane = Start({"export", "three.gltf", "out.scr", "--dialog"});
  ASSERT_TRUE(pane->WaitFor("Cancel"));
  for (const char* label : {"Start frame:", "End frame:"}) {
    const std::string line = LineWith(pane->Screen(true), label);
    const std::string fields = line.substr(line.find(label));
    EXPECT_TRUE(std::regex_search(fields, dim)) << label << " " << fields;
  }
  pane->Keys({"Tab", "Tab", "Space"});
  ASSERT_TRUE(pane->WaitFor("[ ] Use camera keys"));
  for (const char* label : {"Start frame:", "End frame:"}) {
    const std::string line = LineWith(pane->Screen(true), label);
    EXPECT_FALSE(std::regex_search(line.substr(line.find(label)), dim)) << label << " " << line;
  }
  pane->Keys({"Escape"});
  EXPECT_EQ(pane->WaitForExit(), 1);
}

// The typed name replaces the proposed one, which the field shows selected. The module keeps 15
// bytes of it; a character cut there is left out of the scene, whose texts are UTF-8.
TEST_F(TerminalTest, TheImportDialogTakesATypedName) {
  const struct {
    const char* typed;
    const char* named;
  } cases[] = {{"Dolly", "Dolly"}, {"ÜberflugKamera", "ÜberflugKamera"}, {"ÜÜÜÜÜÜÜÜ", "ÜÜÜÜÜÜÜ"}};
  for (const auto& c : cases) {
    fs::remove(dir / "exit.txt");
    const auto pane = Start({"import", "flight.scr", "-o", "named.gltf", "--scene", "three.gltf", "--dialog"});
    ASSERT_TRUE(pane->WaitFor("TolvarinCam"));
    pane->Type(c.typed);
    ASSERT_TRUE(pane->WaitFor(c.typed)) << pane->Screen();
    pane->Keys({"Enter"});
    ASSERT_EQ(pane->WaitForExit(), 0) << c.typed << ": " << pane->Stderr();
    const ProgramRun cameras = RunProgram({TOLVARIN_EXE, "cameras", "named.gltf", "--json"}, dir);
    ASSERT_EQ(cameras.status, 0) << cameras.out;
    EXPECT_NE(cameras.out.find("\"name\":\"" + std::string(c.named) + "\""), std::string::npos) << cameras.out;
  }
}

// A click on the check box ticks it off and enables the frame fields; a click on Cancel cancels.
TEST_F(TerminalTest, TheMouseClicksWhereTheTerminalReportsIt) {
  const auto pane = Start({"export", "three.gltf", "out.scr", "--dialog"});
  const auto shown = pane->WaitFor("Cancel");
  ASSERT_TRUE(shown);
  const auto [row, col] = CellOf(*shown, "Use camera keys");
  pane->SendBytes(MouseClick(row, col + 2));
  ASSERT_TRUE(pane->WaitFor("[ ] Use camera keys")) << pane->Screen();
  const auto [cancelRow, cancelCol] = CellOf(pane->Screen(), "Cancel");
  pane->SendBytes(MouseClick(cancelRow, cancelCol));
  EXPECT_EQ(pane->WaitForExit(), 1);
  EXPECT_FALSE(fs::exists(dir / "out.scr"));
}

// The module's message box shows on the terminal until OK, and is in the normal text afterwards.
TEST_F(TerminalTest, MessageBoxesShowOnTheTerminalAndStayInStandardError) {
  std::ofstream(dir / "empty.gltf") << R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[]}]})";
  const auto pane = Start({"export", "empty.gltf", "out.scr", "--dialog"});
  const auto shown = pane->WaitFor("No cameras defined in scene!");
  ASSERT_TRUE(shown) << pane->Screen();
  EXPECT_NE(shown->find("[  OK  ]"), std::string::npos) << *shown;
  pane->Keys({"Enter"});
  EXPECT_EQ(pane->WaitForExit(), 1);
  EXPECT_NE(pane->Stderr().find(": No cameras defined in scene!\n"), std::string::npos) << pane->Stderr();
}

// Every way out of either dialog but OK cancels: the tool says so, exits 1 and writes nothing,
// and never blames memory.
TEST_F(TerminalTest, EveryWayOutButOkSaysCancelled) {
  enum class Way { Escape, CtrlC, CancelButton, CloseBox };
  const struct {
    const char* name;
    Way way;
  } ways[] = {{"Escape", Way::Escape}, {"Ctrl-C", Way::CtrlC}, {"Cancel", Way::CancelButton}, {"[X]", Way::CloseBox}};
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* output;
  } dialogs[] = {{"export", {"export", "three.gltf", "out.scr", "--dialog"}, "out.scr"},
                 {"import", {"import", "flight.scr", "-o", "named.gltf", "--scene", "three.gltf", "--dialog"}, "named.gltf"}};
  for (const auto& dialog : dialogs) {
    for (const auto& way : ways) {
      SCOPED_TRACE(std::string(dialog.name) + " by " + way.name);
      fs::remove(dir / "exit.txt");
      const auto pane = Start(dialog.args);
      const auto shown = pane->WaitFor("Cancel");
      ASSERT_TRUE(shown);
      switch (way.way) {
      case Way::Escape: pane->Keys({"Escape"}); break;
      case Way::CtrlC: pane->Keys({"C-c"}); break;
      case Way::CancelButton: {
        const auto [row, col] = CellOf(*shown, "Cancel");
        pane->SendBytes(MouseClick(row, col));
        break;
      }
      case Way::CloseBox: {
        const auto [row, col] = CellOf(*shown, "[X]");
        pane->SendBytes(MouseClick(row, col + 1));
        break;
      }
      }
      EXPECT_EQ(pane->WaitForExit(), 1);
      EXPECT_EQ(pane->Stderr(), "tolvarin: cancelled; nothing was written\n");
      EXPECT_FALSE(fs::exists(dir / dialog.output));
    }
  }
}

// A box the module shows once its dialog has ended stands on the terminal until OK, is printed
// once afterwards, and its cause speaks of the dialog's controls rather than of flags.
TEST_F(TerminalTest, ABoxAfterTheDialogIsShownThenPrintedOnceWithTheDialogsCause) {
  const auto pane = Start({"export", "three.gltf", "out.scr", "--dialog", "--camera", "TowerCam"});
  ASSERT_TRUE(pane->WaitFor("Cancel"));
  pane->Keys({"Enter"});
  const auto shown = pane->WaitFor("Error writing to output file!");
  ASSERT_TRUE(shown) << pane->Screen();
  EXPECT_NE(shown->find("[  OK  ]"), std::string::npos) << *shown;
  pane->Keys({"Enter"});
  EXPECT_EQ(pane->WaitForExit(), 1);
  EXPECT_EQ(pane->Stderr(), "VistaPro Script: Error writing to output file!\n"
                            "tolvarin: camera 'Tower/TowerCam' has no animation keys, so there are no frames to write; "
                            "untick Use camera keys and set the frames\n");
}

// A box shown from the dialog's procedure while the dialog is up stands over the dialog until OK,
// the dialog goes on under it, and the box is printed once, after the screen is restored.
TEST_F(TerminalTest, ABoxDuringTheDialogStandsOverItAndIsPrintedOnceAfterwards) {
  TmuxPane pane(dir, {TOLVARIN_BOX_DURING_DIALOG});
  ASSERT_TRUE(pane.Started());
  ASSERT_TRUE(pane.WaitFor("TolvarinCam"));
  pane.Keys({"Enter"});
  const auto shown = pane.WaitFor("The name is taken");
  ASSERT_TRUE(shown) << pane.Screen();
  EXPECT_NE(shown->find("[  OK  ]"), std::string::npos) << *shown;
  EXPECT_NE(shown->find("VistaPro Script Import"), std::string::npos) << "the dialog stays around the box:\n" << *shown;
  EXPECT_EQ(pane.Stderr(), "") << "nothing is printed under the screen";
  pane.Keys({"Enter"});
  EXPECT_EQ(pane.WaitForExit(), 0) << pane.Stderr();
  EXPECT_EQ(pane.Stderr(), "Camera Name: The name is taken; the camera gets it all the same.\ndialog ended with 1\n");
}

// A name typed longer than the module keeps is cut with the same warning as --name gives.
TEST_F(TerminalTest, ANameTypedTooLongIsCutWithAWarning) {
  const auto pane = Start({"import", "flight.scr", "-o", "named.gltf", "--dialog"});
  ASSERT_TRUE(pane->WaitFor("TolvarinCam"));
  pane->Type("AVeryLongCameraName");
  ASSERT_TRUE(pane->WaitFor("AVeryLongCameraName")) << pane->Screen();
  pane->Keys({"Enter"});
  ASSERT_EQ(pane->WaitForExit(), 0) << pane->Stderr();
  EXPECT_EQ(pane->Stderr(), "tolvarin: warning: camera name cut to 15 bytes: 'AVeryLongCamera'\n");
}

// Too small a terminal says how large it must be, and the dialog appears once it is.
TEST_F(TerminalTest, ASmallTerminalWaitsForAResize) {
  const auto pane = Start({"export", "three.gltf", "out.scr", "--dialog"}, 40, 12);
  ASSERT_TRUE(pane->WaitFor("needs a terminal of 41 columns")) << pane->Screen();
  pane->Resize(80, 24);
  ASSERT_TRUE(pane->WaitFor("Cancel")) << pane->Screen();
  pane->Keys({"Escape"});
  EXPECT_EQ(pane->WaitForExit(), 1);
}

// A terminal that hangs up on a tool that ignores SIGHUP: the dialog is cancelled rather than
// waited on for ever.
TEST_F(TerminalTest, ATerminalThatHangsUpCancelsTheDialog) {
  TmuxPane pane(dir, {TOLVARIN_EXE, "export", "three.gltf", "out.scr", "--dialog"}, 100, 30, true);
  ASSERT_TRUE(pane.WaitFor("Cancel"));
  pane.Close();
  EXPECT_EQ(pane.WaitForExit(), 1);
  EXPECT_FALSE(fs::exists(dir / "out.scr"));
}

// Standard output is not a terminal (the pane's is redirected to a file): exit 2, nothing written.
TEST_F(TerminalTest, DialogWithoutATerminalOnStandardOutputExitsWithUsage) {
  TmuxPane pane(dir,
                {"sh", "-c", std::string("exec ") + TOLVARIN_EXE + " export three.gltf out.scr --dialog >stdout.txt"});
  ASSERT_TRUE(pane.Started());
  EXPECT_EQ(pane.WaitForExit(), 2);
  EXPECT_NE(pane.Stderr().find("standard output is not a terminal"), std::string::npos) << pane.Stderr();
  EXPECT_FALSE(fs::exists(dir / "out.scr"));
}

// Standard input is not a terminal (as in CI): exit 2 with a message, for both commands.
TEST(DialogWithoutATerminal, ExitsWithUsageAndSaysWhy) {
  const fs::path examples(TOLVARIN_EXAMPLES);
  const fs::path out = fs::temp_directory_path() / ("tolvarin-no-terminal-" + std::to_string(getpid()));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{TOLVARIN_EXE, "export", (examples / "terrain.gltf").string(), (out.string() + ".scr"),
                                 "--dialog"},
        {TOLVARIN_EXE, "import", (examples / "flight.scr").string(), "-o", out.string() + ".gltf", "--dialog"}}) {
    const ProgramRun run = RunProgram(args);
    EXPECT_EQ(run.status, 2) << args[1] << ": " << run.out;
    EXPECT_NE(run.out.find(
                  "tolvarin: error: --dialog needs a terminal to show the dialog on: standard input is not a terminal"),
              std::string::npos)
        << run.out;
  }
  EXPECT_FALSE(fs::exists(out.string() + ".scr"));
  EXPECT_FALSE(fs::exists(out.string() + ".gltf"));
}

} // namespace
} // namespace dialogtest
