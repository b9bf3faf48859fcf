// How an export ends when it cannot go on: the message, the result, and what is left on disk.
// A failed export never destroys the file it was to replace.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <string>

#include "host/sdk/CustomControls.h"
#include "runtime/scene/PlainObject.h"
#include "runtime/ui/ControlClasses.h"
#include "tests/plugin_export/ExportHarness.h"

namespace exporttest {
namespace {

using runtime::ui::Step;

// Starts with the same header as an exported script, so a header check alone cannot tell old from
// new; the single line after it can.
constexpr char kOldScript[] = "Vista Script File\n\nthe previous export\n";
constexpr char kCreateError[] = "Error creating output file!";
constexpr char kWriteError[] = "Error writing to output file!";

/// A small tmpfs mounted on a new folder for the life of the object; Mounted() is false where
/// this process may not mount.
class SmallFileSystem {
public:
  // The size is handed to mount as its option string, as in "size=64k". A failed mount is only
  // remembered, and tests ask Mounted() and skip.
  SmallFileSystem(const std::string& at, const char* size) : path(at) {
    mkdir(path.c_str(), 0755);
    mounted = mount("tmpfs", path.c_str(), "tmpfs", 0, size) == 0;
  }
  ~SmallFileSystem() {
    // Tests hold this object as a local, so it is unmounted before TearDown removes the folder
    // around it. MNT_DETACH lets the unmount go through even if something still has a file open
    // there.
    if (mounted) umount2(path.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted; }
  // A remount keeps the contents, so a test can write its old file first and then lock the file
  // system.
  bool MakeReadOnly() { return mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

  const std::string path;

private:
  bool mounted = false;
};

TEST_F(ExportTest, SceneWithoutCamerasIsToldAndCreatesNoFile) {
  // One node carries an object that is not a camera and the other carries none; neither may count
  // as a camera.
  scene.CreateNode(nullptr, "Box")->AttachObject(new runtime::PlainObject(GEOMOBJECT_CLASS_ID));
  scene.CreateNode(nullptr, "Empty");
  const ExportOutcome outcome = Export(PathOf("none.scr"), {Step::PressEnter()});
  // An empty scene ends with 1, unlike the failures below, which end with 0, although no file is
  // written here either.
  EXPECT_EQ(outcome.result, 1);
  EXPECT_EQ(outcome.stepsPlayed, 0u) << "no dialog may open";
  ExpectSingleMessage(outcome, "No cameras defined in scene!");
  EXPECT_FALSE(Exists(PathOf("none.scr")));
}

TEST_F(ExportTest, CancelWritesNothingAndKeepsTheOldFile) {
  AddCamera("Camera01");
  const std::string file = PathOf("kept.scr");
  WriteFile(file, kOldScript);
  for (const Step& leave : {Step::PressEscape(), Step::CloseBox()}) {
    SCOPED_TRACE(leave.description);
    // A check box is changed first, so leaving must discard the export even after a choice has
    // been made.
    const ExportOutcome outcome = Export(file, {Step::SetCheck(1025, false), leave});
    EXPECT_EQ(outcome.result, 0);
    EXPECT_TRUE(outcome.boxes.empty());
    EXPECT_EQ(ReadFile(file), kOldScript);
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"kept.scr"});
  }
  EXPECT_EQ(Export(PathOf("new.scr"), {Step::PressEscape()}).result, 0);
  EXPECT_FALSE(Exists(PathOf("new.scr")));
}

TEST_F(ExportTest, DialogThatCannotBeShownEndsTheExportQuietly) {
  AddCamera("Camera01");
  runtime::ui::UnregisterCustomControls(); // the template's spinners cannot be created now
  const ExportOutcome outcome = Export(PathOf("unshown.scr"), {Step::PressEnter()});
  // The module is loaded once for the whole program, so the controls are registered again before
  // anything is checked; later tests need them to open the dialog.
  InitCustomControls(LoadedModule()->Instance());
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.stepsPlayed, 0u);
  EXPECT_TRUE(outcome.boxes.empty());
  EXPECT_FALSE(Exists(PathOf("unshown.scr")));
}

TEST_F(ExportTest, TargetThatCannotBeCreatedIsReported) {
  AddCamera("Camera01");
  // Puts a folder where one of the targets wants its file.
  ASSERT_EQ(mkdir(PathOf("folder.scr").c_str(), 0755), 0);
  const std::string targets[] = {PathOf("missing/out.scr"), PathOf("folder.scr"), PathOf("trailing/"), ""};
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    // Key mode is off because this camera has no keys. Left on, the export would end with the
    // write error, as CameraWithoutKeysInKeyModeFailsAndKeepsTheOldFile shows, and not with the
    // create error expected here.
    const ExportOutcome outcome = Export(target, DialogChoices{.useCameraKeys = false});
    EXPECT_EQ(outcome.result, 0);
    ExpectSingleMessage(outcome, kCreateError);
  }
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"folder.scr"});
}

TEST_F(ExportTest, ReadOnlyFolderKeepsTheOldFile) {
  AddCamera("Camera01");
  SmallFileSystem disk(PathOf("ro"), "size=64k");
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  const std::string file = disk.path + "/old.scr";
  // The old file has to be written before the remount, since nothing can be written afterwards.
  WriteFile(file, kOldScript);
  ASSERT_TRUE(disk.MakeReadOnly());
  const ExportOutcome outcome = Export(file, DialogChoices{.useCameraKeys = false});
  EXPECT_EQ(outcome.result, 0);
  ExpectSingleMessage(outcome, kCreateError);
  EXPECT_EQ(ReadFile(file), kOldScript);
}

TEST_F(ExportTest, FolderWithoutWritePermissionIsReported) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not hold back root";
  AddCamera("Camera01");
  const std::string locked = PathOf("locked");
  ASSERT_EQ(mkdir(locked.c_str(), 0555), 0);
  const ExportOutcome outcome = Export(locked + "/out.scr", DialogChoices{.useCameraKeys = false});
  // Gives write permission back so that TearDown can clear the folder whatever it holds.
  chmod(locked.c_str(), 0755);
  EXPECT_EQ(outcome.result, 0);
  ExpectSingleMessage(outcome, kCreateError);
  EXPECT_TRUE(FolderEntries(locked).empty());
}

// A device is written in place and never removed, even when writing to it fails.
TEST_F(ExportTest, DeviceThatRefusesDataIsAWriteFailure) {
  AddCamera("Camera01");
  // /dev/full opens normally and refuses each write with ENOSPC, which is why the write error is
  // expected and not the create error.
  const ExportOutcome outcome = Export("/dev/full", DialogChoices{.useCameraKeys = false});
  EXPECT_EQ(outcome.result, 0);
  ExpectSingleMessage(outcome, kWriteError);
  // Had the export removed the device or put a regular file in its place, stat would fail or
  // S_ISCHR would be false.
  struct stat info{};
  ASSERT_EQ(stat("/dev/full", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST_F(ExportTest, DeviceThatTakesDataIsASuccess) {
  AddCamera("Camera01");
  EXPECT_EQ(Export("/dev/null", DialogChoices{.useCameraKeys = false}).result, 1);
  struct stat info{};
  ASSERT_EQ(stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST_F(ExportTest, CameraWithoutKeysInKeyModeFailsAndKeepsTheOldFile) {
  AddCamera("Still");
  const std::string file = PathOf("still.scr");
  // No choice is made, so this runs in the dialog's initial key mode. The camera has only a
  // constant transform and therefore no keys to sample.
  const ExportOutcome fresh = Export(file, DialogChoices{});
  EXPECT_EQ(fresh.result, 0);
  ExpectSingleMessage(fresh, kWriteError);
  EXPECT_FALSE(Exists(file));

  // The second run uses the classic dialect and has an old file to lose; the first had neither.
  WriteFile(file, kOldScript);
  EXPECT_EQ(Export(file, DialogChoices{.writeVersion4 = false}).result, 0);
  EXPECT_EQ(ReadFile(file), kOldScript);
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"still.scr"});
}

struct FullDiskCase {
  const char* what;
  int lastFrame;
  bool version4;
};

// The script outgrows a 64 KiB file system: once only when the buffer is flushed at the end,
// once already while the samples are written.
TEST_F(ExportTest, FullFileSystemKeepsTheOldFileAndLeavesNoTemporary) {
  SmallFileSystem disk(PathOf("small"), "size=64k");
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  AddCamera("Camera01");
  const FullDiskCase cases[] = {
      {"failing at the final flush", 2000, true},
      {"failing while writing", 20000, false},
  };
  const std::string file = disk.path + "/old.scr";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The range is in ticks, 160 to a frame: the first case ends at 2000 * 160 = 320000, the
    // second at 3200000.
    ASSERT_TRUE(scene.SetAnimRange(Interval(0, c.lastFrame * 160)).ok());
    WriteFile(file, kOldScript);
    const ExportOutcome outcome = Export(file, DialogChoices{.useCameraKeys = false, .writeVersion4 = c.version4});
    EXPECT_EQ(outcome.result, 0);
    ExpectSingleMessage(outcome, kWriteError);
    EXPECT_EQ(ReadFile(file), kOldScript);
    // Listing the whole file system also reveals a temporary file left beside the target.
    EXPECT_EQ(FolderEntries(disk.path), std::vector<std::string>{"old.scr"});
  }
}

TEST_F(ExportTest, SuccessReplacesTheOldFileKeepingItsPermissions) {
  AddCamera("Camera01");
  const std::string file = PathOf("replaced.scr");
  WriteFile(file, kOldScript);
  // With the common umask of 022 a newly created file would get 0644, so 0640 shows that the mode
  // was carried over from the old file.
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  ASSERT_EQ(Export(file, DialogChoices{.useCameraKeys = false}).result, 1);
  const std::string script = ReadFile(file).value_or("");
  EXPECT_EQ(script.rfind("Vista Script File\n\n", 0), 0u);
  // One line for each frame of the scene's initial range, both ends included: 0 to 100 makes 101.
  // The old script would give 1.
  EXPECT_EQ(Version4Lines(script).size(), 101u);
  struct stat info{};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"replaced.scr"});
}

// As with a file opened for writing, a link to a script is followed: the link stays and the
// script it names is replaced.
TEST_F(ExportTest, LinkToAnOldFileIsFollowed) {
  AddCamera("Camera01");
  const std::string real = PathOf("real.scr");
  const std::string link = PathOf("link.scr");
  WriteFile(real, kOldScript);
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  ASSERT_EQ(Export(link, DialogChoices{.useCameraKeys = false}).result, 1);
  struct stat info{};
  // lstat looks at the link itself, where stat would follow it and report on real.scr.
  ASSERT_EQ(lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(Version4Lines(ReadFile(real).value_or("")).size(), 101u);
}

TEST_F(ExportTest, NumericLocaleEndsAtTheUserDefault) {
  AddCamera("Camera01");
  // The empty name selects the locale from the environment. The result is copied into a string
  // because a later setlocale call may overwrite the returned storage.
  const std::string userDefault = std::setlocale(LC_NUMERIC, "");
  if (std::setlocale(LC_NUMERIC, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  const DialogChoices cases[] = {{.useCameraKeys = false}, {}};  // success, then a failure
  for (const auto& choices : cases) {
    // Each round starts from the same locale again, since the previous export has changed it;
    // otherwise the second case could pass without doing anything.
    std::setlocale(LC_NUMERIC, before.c_str());
    (void)Export(PathOf("locale.scr"), choices);
    EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), userDefault);
  }
  // "C" is the locale a program starts in, so later tests read and write numbers as before.
  std::setlocale(LC_NUMERIC, "C");
}

} // namespace
} // namespace exporttest
