#pragma once
// The plot of one flight: a plan view over the terrain's relief, a profile of height over the
// distance flown below it, a strip of pictures of what the camera sees, a legend and the lines
// that say what was assumed. Prepare does the work that does not depend on the surface (layout,
// the terrain's height grid, ground under each frame, cuts, the camera's pictures); Draw paints
// onto any cairo surface, so SVG, PDF and PNG come from the same code.
#include <cairo.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "plot/CameraView.h"
#include "plot/Colours.h"
#include "plot/FrameRanges.h"
#include "plot/HeightGrid.h"
#include "plot/PlotInput.h"
#include "plot/SheetTransform.h"
#include "base/Result.h"

namespace plot {

/// The page sizes Prepare accepts, in page units: below them the labels crowd out the views.
inline constexpr int kMinSheetWidth = 160;
inline constexpr int kMinSheetHeight = 120;
inline constexpr int kMaxSheetSide = 8192;
/// Most pictures from the camera a sheet holds: beyond, each is too small to read.
inline constexpr int kMaxViews = 16;

struct SheetOptions {
  int width = 1600;   ///< page units: pixels for PNG, points for SVG and PDF; kMinSheetWidth to kMaxSheetSide
  int height = 1200;  ///< kMinSheetHeight to kMaxSheetSide
  int tickEvery = 0;  ///< frames between view-direction ticks; 0 picks a round step, about 40 ticks
  std::string caption;  ///< the title line (input, camera, frames), shortened with "..." to fit
  int views = 0;        ///< pictures from the camera at frames spread over the flight, 0 to kMaxViews
  /// The pictures' frame numbers instead of views, each one of the flight's; at most kMaxViews.
  std::vector<int> viewFrames;
  /// What the drawing assumed (AssumptionLines), printed at the foot of the sheet. A page too small
  /// for the views beside the plan and profile leaves out the notes, then the views
  /// (NotesLeftOut, ViewsLeftOut).
  std::vector<std::string> notes;
};

/// Sizes of the sheet's marks in page units, from the page size: labels stay readable on a small
/// page, lines do not grow heavy on a large one.
struct SheetStyle {
  double margin = 0.0;
  double font = 0.0;
  double titleFont = 0.0;
  double pathWidth = 0.0;
  double thinLine = 0.0;
  double tickLength = 0.0;
  double wedgeRadius = 0.0;
  double legendBar = 0.0;
  double noteFont = 0.0;
};

/// The radius of the profile's field-of-view wedges in box: smaller than the plan's, and within a
/// low box.
double ProfileWedgeRadius(const SheetStyle& style, const PageBox& box);

class Sheet {
public:
  /// The miter limit the flight path's strokes carry in each view. Under round joins it changes
  /// nothing drawn; it marks the path's elements in SVG output, where cairo writes no ids.
  static constexpr double kPlanPathMark = 11.0;
  static constexpr double kProfilePathMark = 12.0;
  /// Likewise the outline of the profile's field-of-view wedges and the plan's coordinate ticks.
  static constexpr double kProfileWedgeMark = 13.0;
  static constexpr double kPlanTickMark = 14.0;

  /// Lays the sheet out for flight over terrain. The flight is copied; the terrain is read only
  /// here. Errors: page size, tick step or view count out of range, a view frame not in the
  /// flight, no frames, a value that is not finite, frame numbers that do not increase, a broken
  /// terrain (see RasteriseTerrain).
  base::Status Prepare(const Flight& flight, const Terrain& terrain, const SheetOptions& options);

  /// Paints the sheet with cairo user space in page units, origin top left. Leaves cr's state as
  /// it found it; errors stay in cr's status for the caller to check.
  void Draw(cairo_t* cr) const;

  int Width() const { return options_.width; }
  int Height() const { return options_.height; }
  const SheetOptions& Options() const { return options_; }
  const SheetStyle& Style() const { return style_; }
  const Flight& Frames() const { return flight_; }
  const PlanTransform& Plan() const { return plan_; }
  const ProfileTransform& Profile() const { return profile_; }
  /// The distance flown in plan up to frame k (an index): the profile's horizontal coordinate.
  double DistanceAt(std::size_t k) const { return distance_[k]; }
  const HeightGrid& Grid() const { return grid_; }
  /// Page units per grid step: the relief image's pixel size on the page.
  double CellSize() const { return cell_; }
  /// The column right of the views that holds the legend.
  const PageBox& LegendBox() const { return legend_; }
  /// The plan's coordinate step in world units: a tick and a faint grid line at each multiple.
  double PlanTickStep() const { return planTickStep_; }
  /// The pictures from the camera, their frames (indices into Frames().frames) and their boxes on
  /// the page; a frame without a usable view has no picture and is drawn as an empty box.
  const std::vector<std::size_t>& ViewFrames() const { return viewFrames_; }
  const std::vector<std::optional<ViewPicture>>& Views() const { return views_; }
  const std::vector<PageBox>& ViewBoxes() const { return viewBoxes_; }
  /// Pixels of a picture per page unit: pictures are drawn finer than the page for PDF and SVG.
  static constexpr double kViewPixelsPerUnit = 2.0;
  /// Whether the page left out the notes; how many views it left out.
  bool NotesLeftOut() const { return notesLeftOut_; }
  std::size_t ViewsLeftOut() const { return viewsLeftOut_; }
  /// The notes as laid out in rows at the foot of the sheet, and where the first row sits.
  const std::vector<std::string>& NoteRows() const { return noteRows_; }
  double NotesTop() const { return notesTop_; }

  /// Ground height under frame k (an index into Frames().frames); NaN where there is no terrain.
  float GroundUnder(std::size_t k) const { return ground_[k]; }
  /// Runs of frames whose camera is below the ground under it.
  const std::vector<FrameRange>& BelowGround() const { return belowGround_; }
  /// Indices k with a cut between frames k - 1 and k (see FindCuts), each marked on the sheet and
  /// breaking the path; none when the flight has more than kMostMarkedCuts (UnmarkedCuts).
  const std::vector<std::size_t>& Cuts() const { return cuts_; }
  /// A flight that turns or jumps at most frames (a script of random orientations turns more than
  /// 90 degrees between about half of them) is not shots with cuts between them, and a mark at
  /// each would bury the plan: beyond this many, none is marked and the path is drawn unbroken.
  static constexpr std::size_t kMostMarkedCuts = 1000;
  /// The flight's cuts when there are more than kMostMarkedCuts, none of them marked; 0 otherwise.
  std::size_t UnmarkedCuts() const { return unmarkedCuts_; }
  /// Frames between view-direction ticks, as given or as picked.
  int TickEvery() const { return tickEvery_; }
  /// Indices of the frames with a view-direction tick; with a field-of-view wedge; with a label
  /// (the views' frames among them).
  const std::vector<std::size_t>& TickFrames() const { return ticks_; }
  const std::vector<std::size_t>& WedgeFrames() const { return wedges_; }
  const std::vector<std::size_t>& LabelFrames() const { return labels_; }
  /// The path's colour at frame k (an index): the frame ramp in 256 steps, as drawn.
  Rgb FrameColour(std::size_t k) const { return ColourOfFrame(flight_.frames[k].frame); }
  /// The colour of frame number frame on the ramp from the first frame to the last.
  Rgb ColourOfFrame(double frame) const;
  /// The ramp step (0 to 255) of frame number frame; frames of one step share one stroke.
  int ColourStep(double frame) const;

private:
  /// Fills ground_ and belowGround_ from the grid.
  void FindGround();
  /// Fills ticks_, wedges_ and labels_ from tickEvery_.
  void PickMarks();
  /// Fills distance_ and profile_ for the box.
  void FrameProfile(const PageBox& box);
  /// Fills viewFrames_ from the options; an error names a frame that is not in the flight.
  base::Status PickViews();
  /// Renders views_ at viewBoxes_ over terrain.
  void RenderViews(const Terrain& terrain, const std::vector<Point3>& normals);

  SheetOptions options_;
  SheetStyle style_;
  Flight flight_;
  PlanTransform plan_;
  ProfileTransform profile_;
  std::vector<double> distance_;
  HeightGrid grid_;
  double cell_ = 1.0;
  PageBox legend_;
  double planTickStep_ = 1.0;
  std::vector<std::size_t> viewFrames_;
  std::vector<std::optional<ViewPicture>> views_;
  std::vector<PageBox> viewBoxes_;
  std::vector<std::string> noteRows_;
  double notesTop_ = 0.0;
  bool notesLeftOut_ = false;
  std::size_t viewsLeftOut_ = 0;
  std::vector<float> ground_;
  std::vector<FrameRange> belowGround_;
  std::vector<std::size_t> cuts_;
  std::size_t unmarkedCuts_ = 0;
  int tickEvery_ = 1;
  std::vector<std::size_t> ticks_;
  std::vector<std::size_t> wedges_;
  std::vector<std::size_t> labels_;
};

} // namespace plot
