// The import driver: which files make a camera, what the user is told, the animation range, the
// camera's name and the state the import leaves behind.
#include <string>
#include <vector>

#include "plugin/TolvarinIn.h"
#include "tests/plugin_import/ImportHarness.h"

namespace importtest {
namespace {

using runtime::ui::Step;

constexpr char kCaption[] = "VistaPro Script Import";
constexpr char kFormatError[] = "Invalid file format!";
constexpr char kOpenError[] = "Error opening input file!";
// Id of the dialog's name edit. The name cases read the proposed name from it and type the
// replacement into it, so both steps must use the same id.
constexpr int kNameEdit = 1017;

// One script fixture and the outcome its import must have. A result of 1 does not imply a camera:
// a script with only a header succeeds with keyCount -1, so the two are given separately.
struct FileCase {
  const char* file;
  int result;
  /// The one message shown, or null for none.
  const char* message;
  /// Keys on the new camera's position track; -1 when no camera may be made.
  int keyCount;
};

class ImportFileTest : public ImportTest, public ::testing::WithParamInterface<FileCase> {};

// Checks what the user sees first, then the state of the scene, and last the camera. The cases
// without a camera return early, so whatever must hold for refused and accepted files alike has to
// stand above that return.
TEST_P(ImportFileTest, ResultMessageAndCamera) {
  const FileCase& c = GetParam();
  // Taken before the import, because the cases that make no camera compare the range with it
  // afterwards.
  const Interval rangeBefore = scene.AnimRange();
  const ImportOutcome outcome = Import(Fixture(c.file));

  EXPECT_EQ(outcome.result, c.result);
  if (c.message == nullptr) {
    EXPECT_TRUE(outcome.boxes.empty());
  } else {
    // Fatal on a wrong count, since the lines below index the first box.
    ASSERT_EQ(outcome.boxes.size(), 1u);
    EXPECT_EQ(outcome.boxes[0].text, c.message);
    EXPECT_EQ(outcome.boxes[0].caption, kCaption);
    EXPECT_EQ(outcome.boxes[0].style, MB_OK);
    EXPECT_EQ(outcome.boxes[0].owner, sceneHost.GetAppWindow());
  }
  // The locale, the suspend depth and the animate state are checked on failure too: an import that
  // stops half way must undo what it changed in the host just as a completed one does.
  EXPECT_EQ(outcome.numericLocale, kUserNumericLocale);
  EXPECT_EQ(scene.SuspendDepth(), 0);
  EXPECT_FALSE(scene.IsAnimating());

  const std::vector<runtime::Node*> nodes = Nodes();
  if (c.keyCount < 0) {
    EXPECT_TRUE(nodes.empty());
    // Without a camera the redraw count equals the result: a script with only a header gives 1 and
    // one redraw, a refused or absent file gives 0 and none.
    EXPECT_EQ(sceneHost.Import().RedrawCount(), c.result);
    EXPECT_EQ(scene.AnimRange(), rangeBefore);
    return;
  }
  // Fatal, as nodes[0] is read below. The scene starts without nodes in these cases, so the single
  // node is the imported camera.
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(sceneHost.Import().RedrawCount(), 1);
  KeyInterface* keys = nodes[0]->Transform()->GetPositionController()->GetKeyInterface();
  ASSERT_NE(keys, nullptr);
  EXPECT_EQ(keys->GetNumKeys(), c.keyCount);
}

INSTANTIATE_TEST_SUITE_P(Files, ImportFileTest,
                         ::testing::Values(FileCase{"header_only.scr", 1, nullptr, -1},
                                           FileCase{"header_with_comments.scr", 1, nullptr, -1},
                                           FileCase{"empty.scr", 0, kFormatError, -1},
                                           FileCase{"partial_header.scr", 0, kFormatError, -1},
                                           FileCase{"wrong_header.scr", 0, kFormatError, -1},
                                           FileCase{"classic.scr", 0, kFormatError, -1},
                                           FileCase{"five_field_line.scr", 0, kFormatError, -1},
                                           FileCase{"no_such_file.scr", 0, kOpenError, -1},
                                           FileCase{"seven_fields.scr", 1, nullptr, 2},
                                           FileCase{"comments_between.scr", 1, nullptr, 3},
                                           FileCase{"flight.scr", 1, nullptr, 7}),
                         [](const auto& info) {
                           // The test name is the file name up to its first dot, so flight.scr
                           // becomes flight. Two fixtures that differ only after the dot would
                           // clash, and a dash or blank before it would not be a valid test name.
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.'));
                         });

/// Expects one position key per data line of file on the only node: frame n - 1 for the n-th data
/// line, the line's position.
void ExpectPositionKeysOfEveryDataLine(const std::vector<runtime::Node*>& nodes, const std::string& file, int tpf) {
  // The expected records are read from the same script by the harness, so the fixture can change
  // without numbers to update here.
  const std::vector<CameraKeyRecord> records = ExpectedRecords(file);
  ASSERT_EQ(nodes.size(), 1u);
  KeyInterface* keys = nodes[0]->Transform()->GetPositionController()->GetKeyInterface();
  ASSERT_NE(keys, nullptr);
  // Fatal on a mismatch, which keeps records[i] in range in the loop below.
  ASSERT_EQ(keys->GetNumKeys(), static_cast<int>(records.size()));
  for (int i = 0; i < keys->GetNumKeys(); ++i) {
    TcbKey key;
    keys->GetKey(i, &key);
    // Keys count from frame 0, so the third data line (i = 2) must lie at 2 * tpf ticks.
    EXPECT_EQ(key.time, i * tpf);
    EXPECT_EQ(key.point, records[i].position) << "key " << i;
  }
}

// If a comment line used up a frame, the keys after it would come one frame late. The key count
// alone would not show that, so times and positions are compared as well.
TEST_F(ImportTest, FramesCountDataLinesOnly) {
  ASSERT_EQ(Import(Fixture("comments_between.scr")).result, 1);
  ExpectPositionKeysOfEveryDataLine(Nodes(), Fixture("comments_between.scr"), scene.TicksPerFrame());
}

TEST_F(ImportTest, FieldsAfterTheSixthAreIgnored) {
  ASSERT_EQ(Import(Fixture("seven_fields.scr")).result, 1);
  ExpectPositionKeysOfEveryDataLine(Nodes(), Fixture("seven_fields.scr"), scene.TicksPerFrame());
}

// All fields but lines are frame numbers, turned into ticks in the test. A script of n lines
// covers frames 0 to n - 1.
struct RangeCase {
  int lines;
  int startFrame;
  int endFrame;
  int expectedStart;
  int expectedEnd;
};

class ImportRangeTest : public ImportTest, public ::testing::WithParamInterface<RangeCase> {};

// The expected range is the union of the old one and the script's frames. 251 lines reach frame
// 250 and move the end from 100 to 250; 10 lines in 20 to 100 only pull the start down to 0; one
// line in 5 to 6 gives 0 to 6.
TEST_P(ImportRangeTest, RangeOnlyGrows) {
  const RangeCase& c = GetParam();
  const int tpf = scene.TicksPerFrame();
  ASSERT_TRUE(scene.SetAnimRange(Interval(c.startFrame * tpf, c.endFrame * tpf)).ok());
  const std::string file = WriteScript("range.scr", c.lines, "1,2,3,0,0,0");
  ASSERT_EQ(Import(file).result, 1);
  EXPECT_EQ(scene.AnimRange(), Interval(c.expectedStart * tpf, c.expectedEnd * tpf));
}

INSTANTIATE_TEST_SUITE_P(Ranges, ImportRangeTest,
                         ::testing::Values(RangeCase{251, 0, 100, 0, 250}, RangeCase{10, 0, 100, 0, 100},
                                           RangeCase{10, 20, 100, 0, 100}, RangeCase{1, 5, 6, 0, 6}),
                         [](const ::testing::TestParamInfo<RangeCase>& i) {
                           // Builds names such as 251LinesInFrames0To100. A negative start frame
                           // would put a minus sign into the name, which the test framework does
                           // not accept.
                           return std::to_string(i.param.lines) + "LinesInFrames" + std::to_string(i.param.startFrame) + "To" +
                                  std::to_string(i.param.endFrame);
                         });

TEST_F(ImportTest, ScriptBeyondTheHostsTimeIsRefusedBeforeAnythingIsMade) {
  // At one frame a second the last frame that 32-bit ticks can hold is 447392.
  ASSERT_TRUE(scene.SetFrameRate(1).ok());
  // The last of 447394 lines falls on frame 447393. At 4800 ticks a frame that is tick 2147486400,
  // past the 32-bit limit of 2147483647, while frame 447392 ends at 2147481600 and still fits.
  const std::string file = WriteScript("long.scr", 447394, "0,0,0,0,0,0");
  const ImportOutcome outcome = Import(file);
  EXPECT_EQ(outcome.result, 0);
  ASSERT_EQ(outcome.boxes.size(), 1u);
  EXPECT_EQ(outcome.boxes[0].text, kFormatError);
  EXPECT_TRUE(Nodes().empty());
}

// One way the new camera gets its name: from the default, from the host's unique name or from the
// dialog.
struct NameCase {
  const char* label;
  bool suppressPrompts;
  /// A node already in the scene with this name, or null.
  const char* existingNode;
  /// What MakeNameUnique gives, or empty for the runtime's own answer.
  const char* forcedUniqueName;
  /// Typed into the name edit before OK; null: the dialog is cancelled (Escape).
  const char* typed;
  int result;
  /// The name the dialog shows, or null when no dialog may open.
  const char* proposed;
  /// Name of the new node; null when none may be made.
  const char* nodeName;
};

class ImportNameTest : public ImportTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ImportNameTest, NodeIsNamed) {
  const NameCase& c = GetParam();
  // Must exist before the import starts, so that the name is already taken when the importer looks
  // for a unique one.
  if (c.existingNode != nullptr) scene.CreateNode(nullptr, c.existingNode);
  host.forcedName = c.forcedUniqueName;
  std::string shown;
  std::vector<Step> steps;
  if (!c.suppressPrompts) {
    // Comes ahead of the typing step, which would overwrite the proposed name. If the text cannot
    // be read, shown stays empty and the comparison with the proposed name fails below. The lambda
    // holds shown by reference, so shown must outlive the import.
    steps.push_back(Step::Inspect("read the proposed name", [&](runtime::ui::OpenDialog& dialog) {
      auto text = dialog.Text(kNameEdit);
      if (text) shown = text.value();
      return runtime::ui::ActionResult(runtime::ui::Done{});
    }));
    if (c.typed != nullptr) {
      steps.push_back(Step::Type(kNameEdit, c.typed));
      steps.push_back(Step::PressEnter());
    } else {
      steps.push_back(Step::PressEscape());
    }
  }
  // Cancel must come before the file is opened: a missing file would otherwise be reported.
  const std::string file = c.result == 0 ? Fixture("no_such_file.scr") : Fixture("flight.scr");
  const ImportOutcome outcome = Import(file, c.suppressPrompts, steps);

  EXPECT_EQ(outcome.result, c.result);
  EXPECT_TRUE(outcome.boxes.empty());
  EXPECT_EQ(outcome.numericLocale, kUserNumericLocale);
  if (c.proposed == nullptr) {
    EXPECT_EQ(outcome.stepsPlayed, 0u);
  } else {
    EXPECT_EQ(shown, c.proposed);
  }
  const std::vector<runtime::Node*> nodes = Nodes();
  // Nodes() also returns the node made above, so it is counted out before deciding whether the
  // import added one.
  const std::size_t before = c.existingNode != nullptr ? 1 : 0;
  if (c.nodeName == nullptr) {
    EXPECT_EQ(nodes.size(), before);
    return;
  }
  ASSERT_EQ(nodes.size(), before + 1);
  // Relies on Nodes() listing the new node after the one that was there before.
  EXPECT_EQ(nodes.back()->Name(), c.nodeName);
  EXPECT_EQ(outcome.cameraName, c.nodeName);
}

// Long names are cut to 15 characters, whether they come from the host or the user:
// TwentyCharacterName! becomes TwentyCharacter. A typed name is not made unique, so Flyby is
// accepted beside an existing Flyby; only the proposed default is, as TolvarinCam01 when
// TolvarinCam is taken.
INSTANTIATE_TEST_SUITE_P(
    Names, ImportNameTest,
    ::testing::Values(
        NameCase{"DefaultWithoutDialog", true, nullptr, "", nullptr, 1, nullptr, "TolvarinCam"},
        NameCase{"DefaultMadeUnique", true, "TolvarinCam", "", nullptr, 1, nullptr, "TolvarinCam01"},
        NameCase{"LongUniqueNameCut", true, nullptr, "AVeryLongCameraName20", nullptr, 1, nullptr,
                 "AVeryLongCamera"},
        NameCase{"TypedNameAsTyped", false, "Flyby", "", "Flyby", 1, "TolvarinCam", "Flyby"},
        NameCase{"TypedNameCut", false, nullptr, "", "TwentyCharacterName!", 1, "TolvarinCam", "TwentyCharacter"},
        NameCase{"BlanksKept", false, nullptr, "", "   ", 1, "TolvarinCam", "   "},
        NameCase{"EmptyNameReplaced", false, nullptr, "", "", 1, "TolvarinCam", "OmbryCamera"},
        NameCase{"UniqueNameProposed", false, "TolvarinCam", "", "Mine", 1, "TolvarinCam01", "Mine"},
        NameCase{"CancelBeforeTheFileIsOpened", false, nullptr, "", nullptr, 0, "TolvarinCam", nullptr}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ImportTest, NewImporterHasNoKeysAndTheDefaultName) {
  auto importer = LoadedModule()->CreateSceneImporter();
  ASSERT_TRUE(importer.ok());
  // The cast needs the module's importer to be a ScriptImporter. The pointer is borrowed from
  // importer, which has to stay in scope while self is used.
  auto* self = static_cast<ScriptImporter*>(importer->Get());
  EXPECT_EQ(self->keys.Count(), 0);
  EXPECT_STREQ(self->cameraName, "TolvarinCam");
  EXPECT_EQ(self->ZoomExtents(), -1);
  EXPECT_STREQ(self->Ext(3), "scr");
}

} // namespace
} // namespace importtest
