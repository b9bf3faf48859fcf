// `tolvarin plot` end to end: the built tool in a fresh folder with the examples, its exit status,
// its messages and the files it leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "plot/Sheet.h"
#include "tests/cli/ToolRun.h"
#include "tests/plot/PlotTestSupport.h"

namespace {

using clitest::ReadFile;
using clitest::RunResult;
using clitest::Snapshot;
using clitest::WriteFile;

// The empty subclass gives these tests their own suite name; Tool, Path and work are inherited
// from ToolTest.
class PlotCommand : public clitest::ToolTest {};

/// The plan path's drawn points of an SVG the tool wrote.
std::vector<plot::PagePoint> PlanPoints(const clitest::fs::path& svg) {
  // Picks the path that carries the sheet's plan-path mark, so other lines in the picture do not
  // count.
  return plottest::MarkedPathPoints(ReadFile(svg), plot::Sheet::kPlanPathMark);
}

// Exports a camera to a script, then plots both the scene and the script. The export must come
// first, since the second plot reads flight.scr.
TEST_F(PlotCommand, SceneAndItsExportedScriptGiveTheSamePicture) {
  ASSERT_EQ(Tool({"export", "examples/terrain.gltf", "flight.scr", "--camera", "FlightCam"}).status, 0);
  const RunResult scene = Tool({"plot", "examples/terrain.gltf", "-o", "scene.svg", "--camera", "FlightCam"});
  ASSERT_EQ(scene.status, 0) << scene.err;
  // The frame range is inclusive: 0 to 288 is 289 frames, 12 seconds at the scene's 24 a second.
  EXPECT_EQ(scene.out,
            "wrote 'scene.svg': camera 'FlightCam', frames 0 to 288 (289), over 1 mesh of 800 triangles\n"
            "  field of view 51.7\u00B0 across at every frame\n"
            "  sampled at 24 frames a second (the scene's rate)\n");
  EXPECT_EQ(scene.err, "");
  // The camera's aspect, which the script does not hold, shapes the views and so the layout.
  const RunResult script =
      Tool({"plot", "flight.scr", "-o", "script.svg", "--scene", "examples/terrain.gltf", "--aspect", "3:2"});
  ASSERT_EQ(script.status, 0) << script.err;
  // The script carries no field of view, so 50.0 degrees stands in for the scene's 51.7. The
  // camera views can therefore differ, and the comparison below is limited to the path in plan.
  EXPECT_EQ(script.out,
            "wrote 'script.svg': the flight of 'flight.scr', frames 0 to 288 (289), over 1 mesh of 800 triangles\n"
            "  field of view 50.0\u00B0 across, assumed: a 4.0 script holds none\n"
            "  terrain from 'examples/terrain.gltf' (--scene), as at its start\n");

  const std::vector<plot::PagePoint> a = PlanPoints(Path("scene.svg"));
  const std::vector<plot::PagePoint> b = PlanPoints(Path("script.svg"));
  // Guards the loop below, which would pass without a single check on an empty path.
  ASSERT_GT(a.size(), 200u);
  ASSERT_GT(b.size(), 200u);
  // Compared both ways: in one direction alone, a path that covers just part of the other would
  // pass. Points are measured against the other's line, not its points, so the two may be sampled
  // differently.
  for (const auto& [from, to] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
    for (const plot::PagePoint& p : *from) {
      EXPECT_LT(plottest::DistanceToPolyline(p, *to), 0.5) << "drawn point " << p.x << ", " << p.y;
    }
  }
}

TEST_F(PlotCommand, FlightBelowTheGroundIsReportedWithItsFrames) {
  // 120 frames 100 units above the example terrain (which lies between -29 and 50), but for frames
  // 40 to 52 and 90, 100 units below sea level.
  std::ostringstream script;
  script << "Vista Script File\n";
  for (int frame = 0; frame < 120; ++frame) {
    // One run of 13 frames and one single frame, so the report must show both a range and a lone
    // number, 40-52 and 90.
    const bool below = (frame >= 40 && frame <= 52) || frame == 90;
    // The flight stays over the terrain, which reaches 500 units each way: x goes from -300 to 295
    // and y from 100 to -138.
    script << (-300.0 + 5.0 * frame) << ", " << (100.0 - 2.0 * frame) << ", " << (below ? -100.0 : 100.0)
           << ", 0.00, -1.57, 0.00\n";
  }
  WriteFile(Path("dip.scr"), script.str());
  for (const char* out : {"dip.png", "dip.svg", "dip.pdf"}) {
    const RunResult r = Tool({"plot", "dip.scr", "-o", out, "--scene", "examples/terrain.gltf"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The warning goes to the error stream and does not change the exit status, whichever of the
    // three formats is written.
    EXPECT_EQ(r.err, "tolvarin: warning: camera is below the ground at frames 40-52, 90\n") << out;
    EXPECT_FALSE(ReadFile(Path(out)).empty()) << out;
  }
  // --quiet leaves out the success line and keeps the warning.
  const RunResult quiet = Tool({"--quiet", "plot", "dip.scr", "-o", "dip.png", "--scene", "examples/terrain.gltf"});
  EXPECT_EQ(quiet.status, 0);
  // Joining both streams shows that nothing else was printed on either.
  EXPECT_EQ(quiet.out + quiet.err, "tolvarin: warning: camera is below the ground at frames 40-52, 90\n");
}

TEST_F(PlotCommand, AFlightThatTurnsAboutAtEveryFrameIsDrawnUnbrokenWithAWarning) {
  // The heading swings half a turn at every line: 1,499 cuts, more than the sheet marks. Marked one
  // by one, a script of a million such lines took cairo past its memory after 11 s.
  std::ostringstream script;
  script << "Vista Script File\n";
  for (int frame = 0; frame < 1500; ++frame) {
    // The fifth number swings between 0 and 3.14 radians, about 180 degrees and well past the 90
    // that counts as a cut. 1500 lines have 1499 gaps between them.
    script << (0.5 * frame) << ", 300.00, 40.00, 0.00, " << (frame % 2 == 0 ? "0.00" : "3.14") << ", 0.00\n";
  }
  WriteFile(Path("spin.scr"), script.str());
  // No --scene here, so there is no ground to fly below and the one warning expected is about the
  // turns.
  const RunResult r = Tool({"--quiet", "plot", "spin.scr", "-o", "spin.png"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out + r.err,
            "tolvarin: warning: the camera turns more than 90 degrees or jumps between frames at 1499 places, more than the "
            "1000 the sheet marks: none is marked and the path is drawn unbroken\n");
  EXPECT_FALSE(ReadFile(Path("spin.png")).empty());
}

TEST_F(PlotCommand, BadInputGivesAClearErrorAndWritesNothing) {
  WriteFile(Path("empty.scr"), "Vista Script File\n# no data lines\n");
  WriteFile(Path("classic.scr"), "Vista Script File\n\n; Frame 0\nCameraXYZ 1, 2, 3\nRender\n");
  WriteFile(Path("nocamera.gltf"), R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": []}]})");
  // Stands for a picture from an earlier run: a command that fails must leave its content as it
  // is.
  WriteFile(Path("old.svg"), "old");
  // Status 2 is for a command line that is wrong in itself, such as a bad option value or an
  // option that does not fit the kind of input; status 1 is for trouble found in the files or the
  // flight, such as an unknown camera or a frame out of range.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"plot", "nocamera.gltf", "-o", "old.svg"}, 1, "tolvarin: error: 'nocamera.gltf' has no cameras; nothing was written"},
      {{"plot", "empty.scr", "-o", "old.svg"}, 1, "tolvarin: error: 'empty.scr': the script has no data lines"},
      {{"plot", "classic.scr", "-o", "old.svg"}, 1, "classic-dialect scripts are not read"},
      {{"plot", "examples/terrain.gltf", "-o", "out.txt"}, 2, "'out.txt' is not a picture tolvarin writes: .svg, .pdf or .png"},
      {{"plot", "examples/terrain.gltf", "-o", "out"}, 2, "'out' is not a picture tolvarin writes"},
      {{"plot", "examples/terrain.gltf", "-o", "old.svg", "--camera", "Nope"}, 1,
       "has no camera 'Nope'; its cameras: 'FlightCam', 'TowerCam'"},
      {{"plot", "examples/terrain.gltf", "-o", "old.svg", "--camera", "TowerCam"}, 1,
       "camera 'TowerCam' has no animation keys; give --frames START:END"},
      {{"plot", "examples/flight.scr", "-o", "old.svg", "--camera", "FlightCam"}, 2, "is a script, which holds one flight"},
      {{"plot", "examples/flight.scr", "-o", "old.svg", "--scene", "missing.gltf"}, 1, "cannot open 'missing.gltf'"},
      {{"plot", "examples/flight.scr", "-o", "old.svg", "--frames", "500:600"}, 1, "frames 500 to 600 hold no data lines"},
      {{"plot", "examples/flight.scr", "-o", "old.svg", "--size", "100x100"}, 2, "'100x100' is not WxH from 160x120"},
      {{"plot", "examples/flight.scr", "-o", "old.svg", "--every", "-3"}, 2, "'-3' is not a whole number of frames"},
      {{"plot", "missing.gltf", "-o", "old.svg"}, 1, "cannot open 'missing.gltf'"},
      {{"plot", "examples/flight.scr", "-o", "old.svg", "--views", "17"}, 2,
       "'17' is not a whole number of pictures from 0 to 16"},
      {{"plot", "examples/flight.scr", "-o", "old.svg", "--view-frames", "0,,4"}, 2,
       "'0,,4' is not a list of 1 to 16 whole frame numbers such as 0,120,240"},
      // An empty value (an unset shell variable) is checked, not taken as the option left out.
      {{"plot", "examples/flight.scr", "-o", "old.svg", "--views", ""}, 2,
       "'' is not a whole number of pictures from 0 to 16"},
      {{"plot", "examples/flight.scr", "-o", "old.svg", "--view-frames", ""}, 2,
       "'' is not a list of 1 to 16 whole frame numbers such as 0,120,240"},
      {{"plot", "examples/flight.scr", "-o", "old.svg", "--size", ""}, 2, "'' is not WxH from 160x120"},
      {{"plot", "examples/flight.scr", "-o", "old.svg", "--views", "2", "--view-frames", "0"}, 2,
       "give --views or --view-frames, not both"},
      {{"plot", "examples/flight.scr", "-o", "old.svg", "--view-frames", "0,500"}, 1,
       "view frame 500 is not one of the flight's frames (0 to 199)"},
      {{"plot", "examples/flight.scr", "-o", "old.svg", "--fps", "25"}, 2,
       "--fps sets the frame rate of a scene; 'examples/flight.scr' is a script, whose frames are its data lines"},
      {{"plot", "examples/flight.scr", "-o", "old.svg", "--animation", "Flight"}, 2,
       "--animation chooses an animation of a scene; 'examples/flight.scr' is a script, which holds one flight"},
      {{"plot", "examples/terrain.gltf", "-o", "old.svg", "--fps", "7.5"}, 2, "'7.5' is not a frame rate tolvarin keeps"},
      {{"plot", "examples/terrain.gltf", "-o", "old.svg", "--aspect", "0:1"}, 2, "'0:1' is not W:H"},
      {{"plot", "examples/terrain.gltf", "-o", "old.svg", "--animation", "Nope"}, 1,
       "no animation 'Nope' in the file; it has 'Flight'"},
  };
  // Taken once, after the input files are written and before the first run, so a change left by
  // one case also shows up in those after it.
  const auto before = Snapshot(work);
  for (const auto& c : cases) {
    const RunResult r = Tool(c.args);
    EXPECT_EQ(r.status, c.status) << c.message << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << c.message;
    EXPECT_EQ(Snapshot(work), before) << c.message;
  }
}

TEST_F(PlotCommand, OptionsShapeThePicture) {
  const RunResult r = Tool({"plot", "examples/terrain.gltf", "-o", "tower.png", "--camera", "TowerCam", "--frames", "0:48",
                            "--every", "12", "--size", "400x300"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Just the first line is compared, newline included; the notes after it are tested further down.
  EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1),
            "wrote 'tower.png': camera 'TowerCam', frames 0 to 48 (49), over 1 mesh of 800 triangles\n");
  const std::string png = ReadFile(Path("tower.png"));
  // 24 bytes reach to the end of the height: 8 of signature, 4 of chunk length, 4 of chunk type,
  // then 4 each of width and height, at offsets 16 and 20.
  ASSERT_GT(png.size(), 24u);
  // The IHDR chunk's width and height, big-endian, after the signature and the chunk's head.
  auto word = [&](std::size_t at) {
    // Each byte goes through uint8_t first, since a plain char may be signed: 400 is 0x0190, whose
    // low byte 0x90 would otherwise spread its sign bit over the higher ones.
    return (std::uint32_t(std::uint8_t(png[at])) << 24) | (std::uint32_t(std::uint8_t(png[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(png[at + 2])) << 8) | std::uint32_t(std::uint8_t(png[at + 3]));
  };
  EXPECT_EQ(word(16), 400u);
  EXPECT_EQ(word(20), 300u);
}

TEST_F(PlotCommand, PagesAndViewsFollowTheFormatAndTheOptions) {
  // The relief is one image; each view from the camera another.
  auto images = [](const std::string& svg) {
    std::size_t count = 0;
    // Searching on from at + 1 steps past the tag just found; from at itself the loop would never
    // end.
    for (std::size_t at = svg.find("<image"); at != std::string::npos; at = svg.find("<image", at + 1)) ++count;
    return count;
  };
  const struct {
    std::vector<std::string> options;
    // The relief adds one to the number of views: 4 by default give 5, none gives 1, 8 give 9 and
    // the three listed frames give 4. The list is accepted out of order.
    std::size_t images;
  } cases[] = {{{}, 5}, {{"--views", "0"}, 1}, {{"--views", "8"}, 9}, {{"--view-frames", "288,0,100"}, 4}};
  for (const auto& c : cases) {
    std::vector<std::string> args = {"plot", "examples/terrain.gltf", "-o", "views.svg", "--camera", "FlightCam"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult r = Tool(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = ReadFile(Path("views.svg"));
    EXPECT_EQ(images(svg), c.images) << testing::PrintToString(c.options);
    EXPECT_NE(svg.find("width=\"842px\" height=\"595px\""), std::string::npos) << "A4 landscape by default";
  }
  ASSERT_EQ(Tool({"plot", "examples/flight.scr", "-o", "sheet.pdf"}).status, 0);
  EXPECT_NE(ReadFile(Path("sheet.pdf")).find("/MediaBox [ 0 0 842 595 ]"), std::string::npos);
  // --fps times a scene's frames: twice the rate, twice the frames over the same keys.
  const RunResult fast = Tool({"plot", "examples/terrain.gltf", "-o", "fast.png", "--camera", "FlightCam", "--fps", "48"});
  ASSERT_EQ(fast.status, 0) << fast.err;
  // At 48 a second the same 12 seconds reach frame 12 x 48 = 576, and with frame 0 that makes 577.
  EXPECT_EQ(fast.out.substr(0, fast.out.find('\n') + 1),
            "wrote 'fast.png': camera 'FlightCam', frames 0 to 576 (577), over 1 mesh of 800 triangles\n");
}

TEST_F(PlotCommand, TheNotesSayWhatWasAssumedExactlyWhenItWas) {
  // The notes the sheet carries follow the report's first line, one a line.
  const std::string fov = "  field of view 51.7\u00B0 across at every frame\n";
  const std::string rate = "  sampled at 24 frames a second (the scene's rate)\n";
  const std::string scriptFov = "  field of view 50.0\u00B0 across, assumed: a 4.0 script holds none\n";
  const std::string aspect = "  picture width over height 1.333 assumed (--aspect gives it)\n";
  // TowerCam's angle across follows the aspect while its angle in height is kept: 55.4 degrees at
  // 1.333 become 70.0 at 16:9, as tan(27.7) x (16/9) / (4/3) = 0.700 = tan(35). The script's 50.0
  // is assumed across the picture itself and stays the same at 3:2.
  const struct {
    std::vector<std::string> args;
    std::string notes;
  } cases[] = {
      {{"examples/terrain.gltf", "--camera", "FlightCam"}, fov + rate},
      {{"examples/terrain.gltf", "--camera", "FlightCam", "--fps", "48"},
       fov + "  sampled at 48 frames a second (--fps)\n"},
      // TowerCam's lens states no aspect: the default stands in, unless --aspect gives one.
      {{"examples/terrain.gltf", "--camera", "TowerCam", "--frames", "0:10"},
       "  field of view 55.4\u00B0 across at every frame\n" + aspect + rate},
      {{"examples/terrain.gltf", "--camera", "TowerCam", "--frames", "0:10", "--aspect", "16:9"},
       "  field of view 70.0\u00B0 across at every frame\n" + rate},
      {{"examples/flight.scr"}, scriptFov + aspect},
      {{"examples/flight.scr", "--aspect", "3:2", "--scene", "examples/terrain.gltf"},
       scriptFov + "  terrain from 'examples/terrain.gltf' (--scene), as at its start\n"},
  };
  // A .chan holds no picture size: its aspect is assumed unless --aspect gives it.
  ASSERT_EQ(Tool({"import", "examples/flight.scr", "-o", "flight.chan"}).status, 0);
  // Unlike the script it came from, the .chan behaves as TowerCam does: 50.0 degrees across at the
  // assumed 1.333 widen to 63.7 at 16:9 with the same angle in height.
  const std::vector<std::pair<std::vector<std::string>, std::string>> chanCases = {
      {{"flight.chan"}, "  field of view 50.0\u00B0 across at every frame\n" + aspect + "  sampled at 30 frames a second (the scene's rate)\n"},
      {{"flight.chan", "--aspect", "16:9"}, "  field of view 63.7\u00B0 across at every frame\n  sampled at 30 frames a second (the scene's rate)\n"},
  };
  for (const auto& [args, notes] : chanCases) {
    // The input file and its options follow the fixed ones, and --views 0 leaves the camera
    // pictures out of the sheet.
    std::vector<std::string> line = {"plot", "-o", "notes.svg", "--views", "0"};
    line.insert(line.end(), args.begin(), args.end());
    const RunResult r = Tool(line);
    ASSERT_EQ(r.status, 0) << r.err;
    // Everything after the first line is compared whole, so a note too many fails as surely as one
    // missing.
    EXPECT_EQ(r.out.substr(r.out.find('\n') + 1), notes) << testing::PrintToString(args);
  }
  for (const auto& c : cases) {
    std::vector<std::string> args = {"plot", "-o", "notes.svg", "--views", "0"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = Tool(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(r.out.find('\n') + 1), c.notes) << testing::PrintToString(c.args);
  }
}

} // namespace
