/*
 * Writes prepared sheets to a scratch folder on the real file system, then checks the bytes on
 * disk and what else the folder holds. The tests that write share one small sheet recipe and judge
 * the result by the file's leading bytes, its mode or link count, and the exact folder listing,
 * where a stray temporary would show as an extra entry. Failures are provoked through the system
 * itself, with bad target paths and a lowered file size limit.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <fstream>

#include "plot/PlotFile.h"
#include "tests/plot/PlotTestSupport.h"

namespace {

using plot::PlotFormat;

// EXPECT rather than ASSERT, because ASSERT returns without a value and this function returns one;
// a failed Prepare is recorded and the sheet still comes back.
plot::Sheet SmallSheet() {
  plot::Sheet sheet;
  plot::SheetOptions options;
  options.width = 400;
  options.height = 300;
  EXPECT_EQ(plottest::Why(sheet.Prepare(plottest::FlightThrough({{0.0, 0.0, 5.0}, {10.0, 5.0, 6.0}, {20.0, 0.0, 7.0}}),
                                         plottest::Plane(30, 0), options)),
            "");
  return sheet;
}

// Returns at most n bytes, cut to what was really read, so asking for 100 and getting "old" proves
// the file holds just those three bytes. A file that cannot be opened gives "".
std::string Head(const std::string& path, std::size_t n) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(n, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(n));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

TEST(PlotFile, FormatComesFromTheExtension) {
  const struct {
    const char* path;
    std::optional<PlotFormat> format;
  } cases[] = {
      {"out.svg", PlotFormat::Svg}, {"dir.v1/OUT.PNG", PlotFormat::Png}, {"a.b.Pdf", PlotFormat::Pdf},
      {"out.txt", std::nullopt},    {"out", std::nullopt},               {".svg", std::nullopt},
      {"out.svg/", std::nullopt},
  };
  // The cases fix these rules: letter case is ignored, the last dot decides, and a bare ".svg" or
  // a trailing slash gives no format.
  for (const auto& c : cases) EXPECT_EQ(plot::PlotFormatFromPath(c.path), c.format) << c.path;
}

TEST(PlotFile, EachFormatIsWrittenWholeWithNothingLeftBeside) {
  const plot::Sheet sheet = SmallSheet();
  testsupport::ScratchFolder folder{"plot"};
  const struct {
    const char* name;
    PlotFormat format;
    std::string magic;
  } cases[] = {
      {"plot.svg", PlotFormat::Svg, "<?xml"},
      {"plot.pdf", PlotFormat::Pdf, "%PDF-"},
      {"plot.png", PlotFormat::Png, "\x89PNG\r\n\x1a\n"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(plottest::Why(plot::WritePlotFile(folder / c.name, c.format, sheet)), "");
    EXPECT_EQ(Head(folder / c.name, c.magic.size()), c.magic) << c.name;
  }
  // Written as svg, pdf, png but expected in name order.
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"plot.pdf", "plot.png", "plot.svg"}));
}

TEST(PlotFile, ReplacingAFileKeepsItsPermissions) {
  const plot::Sheet sheet = SmallSheet();
  testsupport::ScratchFolder folder{"plot"};
  const std::string path = folder / "plot.svg";
  std::ofstream(path) << "old";
  // chmod is not filtered by the umask, so the mode to be kept is exactly 0640.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_EQ(plottest::Why(plot::WritePlotFile(path, PlotFormat::Svg, sheet)), "");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(Head(path, 5), "<?xml");
}

TEST(PlotFile, UnwritablePlacesGiveAnErrorNamingTheFileAndWriteNothing) {
  const plot::Sheet sheet = SmallSheet();
  testsupport::ScratchFolder folder{"plot"};
  std::ofstream(folder / "file") << "not a folder";
  ASSERT_EQ(::mkdir((folder / "taken.png").c_str(), 0755), 0);
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {folder / "missing/plot.svg", "No such file or directory"},
      {folder / "file/plot.svg", "Not a directory"},
      {folder / "taken.png", "it is a folder"},
  };
  for (const auto& c : cases) {
    const std::string error = plottest::Why(plot::WritePlotFile(c.path, PlotFormat::Png, sheet));
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"file", "taken.png"}));
  EXPECT_EQ(Head(folder / "file", 100), "not a folder");
}

TEST(PlotFile, AFailedWriteIsReportedAndLeavesTheOldFileAndNoTemporary) {
  // A file size limit makes the write fail part way (EFBIG; SIGXFSZ ignored meanwhile).
  const plot::Sheet sheet = SmallSheet();
  testsupport::ScratchFolder folder{"plot"};
  const std::string path = folder / "plot.png";
  std::ofstream(path) << "old";
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // The default action of SIGXFSZ ends the process, so it must be ignored before the limit drops.
  void (*previousHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit changes; an unprivileged process could not raise a lowered hard limit
  // again.
  small.rlim_cur = 2000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The text is kept and checked after the limit is restored, since an early return here would
  // leave the whole test process limited.
  const std::string error = plottest::Why(plot::WritePlotFile(path, PlotFormat::Png, sheet));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_NE(error.find("'" + path + "'"), std::string::npos) << error;
  EXPECT_NE(error.find("File too large"), std::string::npos) << error;
  EXPECT_EQ(Head(path, 100), "old");
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"plot.png"}));
}

TEST(PlotFile, AFileWithASecondNameIsWrittenInPlace) {
  const plot::Sheet sheet = SmallSheet();
  testsupport::ScratchFolder folder{"plot"};
  const std::string path = folder / "plot.svg", other = folder / "other.svg";
  std::ofstream(path) << "old";
  // Both names now share one inode. Renaming a new file over path would leave "old" under the
  // other name and a link count of 1.
  ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
  ASSERT_EQ(plottest::Why(plot::WritePlotFile(path, PlotFormat::Svg, sheet)), "");
  EXPECT_EQ(Head(other, 5), "<?xml");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_nlink, 2u);
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"other.svg", "plot.svg"}));
}

} // namespace
