#include "plot/Sheet.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "plot/Cuts.h"
#include "plot/NiceNumber.h"
#include "plot/SheetDrawing.h"
#include "plot/SheetText.h"
#include "plot/TerrainNormals.h"
#include "scene/CameraFov.h"

namespace plot {

namespace {

// The grid follows the plan view's pixels up to this many nodes; beyond, cells grow.
constexpr double kMaxGridNodes = 4.0e6;
constexpr int kColourSteps = 256;
constexpr double kDefaultTicks = 40.0;
// Ticks whose round frame number is a multiple of this many steps get a wedge and a label.
constexpr long long kWedgeEvery = 5;
// The profile keeps one scale for both axes unless its heights would fill less than this part of
// its box; then they are stretched by a round factor.
constexpr double kLeastProfileFill = 0.25;
constexpr std::size_t kReservedNoteRows = 2;
// The views' strip takes at most this part of the page's height; the plan and profile come first.
constexpr double kMostViewHeight = 0.19;

SheetStyle StyleFor(int width, int height) {
  const double s = std::min(width / 1600.0, height / 1200.0);
  SheetStyle style;
  style.font = std::max(8.0, 13.0 * std::pow(s, 0.6));
  style.titleFont = style.font * 1.3;
  style.margin = std::max(6.0, 18.0 * std::pow(s, 0.7));
  style.pathWidth = std::max(1.6, 2.8 * std::sqrt(s));
  style.thinLine = std::max(0.6, 1.0 * std::sqrt(s));
  style.tickLength = std::max(6.0, 16.0 * std::pow(s, 0.6));
  style.legendBar = style.font * 1.1;
  style.noteFont = style.font * 0.9;
  return style;
}

bool Finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

std::string Describe(const Point3& p) {
  return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}

base::Status CheckFlight(const Flight& flight) {
  if (flight.frames.empty()) return base::Error{"the flight has no frames to plot"};
  for (std::size_t k = 0; k < flight.frames.size(); ++k) {
    const FlightFrame& f = flight.frames[k];
    const std::string name = "frame " + std::to_string(f.frame);
    if (!Finite(f.position)) return base::Error{name + ": position is not finite " + Describe(f.position)};
    if (!Finite(f.viewDirection)) {
      return base::Error{name + ": view direction is not finite " + Describe(f.viewDirection)};
    }
    if (!Finite(f.upDirection)) return base::Error{name + ": up direction is not finite " + Describe(f.upDirection)};
    if (!std::isfinite(f.horizontalFov)) return base::Error{name + ": field of view is not finite"};
    if (!std::isfinite(f.aspect)) return base::Error{name + ": aspect is not finite"};
    if (k > 0 && f.frame <= flight.frames[k - 1].frame) {
      return base::Error{name + " follows frame " + std::to_string(flight.frames[k - 1].frame) +
                            ": frame numbers must increase"};
    }
  }
  return {};
}

long long FloorMultiple(long long value, long long step) {
  long long q = value / step;
  if (value % step != 0 && value < 0) --q;
  return q * step;
}

/// A cairo context on a 1 x 1 surface, for measuring text before there is a page.
class Scratch {
public:
  Scratch() : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1)), cr_(cairo_create(surface_)) {}
  ~Scratch() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  cairo_t* get() const { return cr_; }

private:
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

struct Range {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  void Add(double v) {
    low = std::min(low, v);
    high = std::max(high, v);
  }
  void Add(const Range& r) {
    if (r.Empty()) return;
    Add(r.low);
    Add(r.high);
  }
  bool Empty() const { return !(low <= high); }
  double Size() const { return Empty() ? 0.0 : high - low; }
  double Middle() const { return (low + high) / 2.0; }
};

struct Bounds {
  Range x, y, z;
};

Bounds FlightBounds(const Flight& flight) {
  Bounds b;
  for (const FlightFrame& f : flight.frames) {
    b.x.Add(f.position.x);
    b.y.Add(f.position.y);
    b.z.Add(f.position.z);
  }
  return b;
}

Bounds TerrainBounds(const Terrain& terrain) {
  Bounds b;
  for (const Point3& p : terrain.positions) {
    if (!Finite(p)) continue;  // reported by RasteriseTerrain
    b.x.Add(p.x);
    b.y.Add(p.y);
    b.z.Add(p.z);
  }
  return b;
}

/// The widest labels a height scale over range could carry, for reserving room.
std::vector<std::string> HeightLabels(const Range& range) {
  if (range.Empty()) return {};
  const double step = RoundStepAtLeast(std::max(range.Size(), 1e-6) / 5.0);
  return {FormatOnStep(std::floor(range.low / step) * step, step),
          FormatOnStep(std::ceil(range.high / step) * step, step)};
}

struct Layout {
  PageBox legend, plan, profile;
  std::vector<PageBox> views;
  std::vector<std::string> noteRows;
  double notesTop = 0.0;
};

/// The notes joined into rows no wider than width, "; " between notes on a row; a note wider than
/// the row is shortened to fit.
std::vector<std::string> WrapNotes(cairo_t* cr, const std::vector<std::string>& notes, double width) {
  std::vector<std::string> rows;
  for (const std::string& raw : notes) {
    const std::string note = text::Fit(cr, text::ValidUtf8(raw), width);
    if (!rows.empty() && text::Width(cr, rows.back() + ";  " + note) <= width) {
      rows.back() += ";  " + note;
    } else {
      rows.push_back(note);
    }
  }
  return rows;
}

/// The boxes: the caption on top, the legend column at the right, the plan view (its coordinates
/// below and left of it) over the profile (heights at its left, distances below), each under a
/// band for its title, then the strip of views, and the notes at the foot; nullopt when the page
/// is too small for them.
std::optional<Layout> LayOut(const SheetOptions& options, const SheetStyle& style, const Range& heights,
                             const Flight& flight, std::size_t viewCount, double viewAspect, std::size_t reservedRows) {
  Scratch scratch;
  cairo_t* cr = scratch.get();
  std::vector<std::string> scaleLabels = HeightLabels(heights);
  text::SetFont(cr, style.font);
  double axisWidth = style.font * 1.2;  // the plan's turned coordinates need a line's height
  for (const std::string& label : scaleLabels) axisWidth = std::max(axisWidth, text::Width(cr, label));
  scaleLabels.push_back(std::to_string(flight.frames.front().frame));
  scaleLabels.push_back(std::to_string(flight.frames.back().frame));
  const double legendWidth = drawing::LegendWidth(cr, style, scaleLabels);

  const double W = options.width, H = options.height;
  const double band = std::round(style.font * 1.5);
  const double top = std::round(style.margin + style.titleFont * 1.6) + band;
  Layout layout;
  text::SetFont(cr, style.noteFont);
  layout.noteRows = WrapNotes(cr, options.notes, W - 2.0 * style.margin);
  // Room for two rows whatever the notes, so that two inputs of one flight (a scene and its
  // script) that differ only in what they assumed get the same views.
  const double rows = static_cast<double>(std::max(reservedRows, layout.noteRows.size()));
  layout.notesTop = H - style.margin - rows * style.font * 1.25;
  const double foot = rows > 0.0 ? std::round(layout.notesTop - style.font * 0.5) : H - style.margin;
  layout.legend = {W - style.margin - legendWidth, top, W - style.margin, foot};
  const double left = std::round(style.margin + axisWidth + style.font * 0.7);
  const double right = std::round(layout.legend.left - style.font * 1.2);

  double viewsTop = foot;
  if (viewCount > 0) {
    const double gap = std::round(style.font * 0.6);
    const double n = static_cast<double>(viewCount);
    double width = (right - left - gap * (n - 1.0)) / n;
    double height = width / viewAspect;
    if (height > kMostViewHeight * H) {
      height = std::round(kMostViewHeight * H);
      width = height * viewAspect;
    }
    if (width < 8.0 || height < 8.0) return std::nullopt;
    viewsTop = std::round(foot - height - band);
    for (std::size_t k = 0; k < viewCount; ++k) {
      const double x = left + static_cast<double>(k) * (width + gap);
      layout.views.push_back({x, viewsTop + band, x + width, viewsTop + band + height});
    }
  }
  const double bottom = std::round(viewsTop - style.font * 1.7);
  const double planLabels = std::round(style.font * 1.5);
  const double gap = std::round(style.font * 0.6) + band;
  const double planHeight = std::round((bottom - top - gap - planLabels) * 0.64);
  layout.plan = {left, top, right, top + planHeight};
  layout.profile = {left, layout.plan.bottom + planLabels + gap, right, bottom};
  if (layout.plan.Width() < 16 || layout.plan.Height() < 16 || layout.profile.Height() < 8) return std::nullopt;
  return layout;
}

/// The plan's extent: the path with pad page units around it for wedges and labels, widened to
/// the box's shape so the terrain fills the view. A camera that never moves in plan gets the
/// terrain's extent, or a small square without terrain.
PlanTransform FramePlan(const PageBox& box, double pad, const Bounds& flight, Bounds terrain) {
  double extentW = flight.x.Size(), extentH = flight.y.Size();
  double centreX = flight.x.Middle(), centreY = flight.y.Middle();
  const double tiny = 1e-6 * std::max({1.0, std::fabs(centreX), std::fabs(centreY)});
  if (extentW <= tiny && extentH <= tiny) {
    if (terrain.x.Size() > tiny || terrain.y.Size() > tiny) {
      terrain.x.Add(centreX);
      terrain.y.Add(centreY);
      extentW = terrain.x.Size();
      extentH = terrain.y.Size();
      centreX = terrain.x.Middle();
      centreY = terrain.y.Middle();
    } else {
      extentW = extentH = std::max(2.0, 1e-3 * std::max(std::fabs(centreX), std::fabs(centreY)));
    }
  }
  PlanTransform plan;
  plan.box = box;
  plan.scale = std::min((box.Width() - 2.0 * pad) / std::max(extentW, tiny),
                        (box.Height() - 2.0 * pad) / std::max(extentH, tiny));
  plan.worldLeft = centreX - box.Width() / 2.0 / plan.scale;
  plan.worldTop = centreY + box.Height() / 2.0 / plan.scale;
  return plan;
}

/// One grid node per page unit of the plan view, at the centre of each pixel of a PNG, up to
/// kMaxGridNodes; cell is the page size of a grid step.
GridLayout GridFor(const PlanTransform& plan, double& cell) {
  cell = std::max(1.0, std::sqrt(plan.box.Width() * plan.box.Height() / kMaxGridNodes));
  GridLayout layout;
  layout.columns = std::max(2, static_cast<int>(std::ceil(plan.box.Width() / cell)));
  layout.rows = std::max(2, static_cast<int>(std::ceil(plan.box.Height() / cell)));
  layout.step = cell / plan.scale;
  layout.x0 = plan.worldLeft + 0.5 * layout.step;
  layout.y0 = plan.worldTop - 0.5 * layout.step;
  return layout;
}

/// The plan's coordinate step: round, and wide enough for the widest coordinate's label.
double RoundCoordinateStep(const PlanTransform& plan, const SheetStyle& style) {
  Scratch scratch;
  cairo_t* cr = scratch.get();
  text::SetFont(cr, style.font);
  double step = RoundStepAtLeast(style.font * 6.0 / plan.scale);
  for (int attempt = 0; attempt < 3; ++attempt) {
    const double right = plan.worldLeft + plan.box.Width() / plan.scale;
    const double bottom = plan.worldTop - plan.box.Height() / plan.scale;
    double widest = 0.0;
    for (double v : {plan.worldLeft, right, plan.worldTop, bottom}) {
      widest = std::max(widest, text::Width(cr, FormatOnStep(std::round(v / step) * step, step)));
    }
    const double needed = RoundStepAtLeast((widest + style.font * 2.0) / plan.scale);
    if (needed <= step) break;
    step = needed;
  }
  return step;
}

int TickStep(const Flight& flight, int requested) {
  if (requested > 0) return requested;
  const double span = static_cast<double>(flight.frames.back().frame) - flight.frames.front().frame;
  return static_cast<int>(std::max(1.0, std::round(RoundStepNear(std::max(span, 1.0) / kDefaultTicks))));
}

} // namespace

Rgb Sheet::ColourOfFrame(double frame) const { return FrameRamp((ColourStep(frame) + 0.5) / kColourSteps); }

int Sheet::ColourStep(double frame) const {
  const double first = flight_.frames.front().frame;
  const double last = flight_.frames.back().frame;
  if (last <= first) return 0;
  const double t = (frame - first) / (last - first);
  return std::clamp(static_cast<int>(t * kColourSteps), 0, kColourSteps - 1);
}

base::Status Sheet::Prepare(const Flight& flight, const Terrain& terrain, const SheetOptions& options) {
  if (options.width < kMinSheetWidth || options.height < kMinSheetHeight || options.width > kMaxSheetSide ||
      options.height > kMaxSheetSide) {
    return base::Error{"plot size " + std::to_string(options.width) + "x" + std::to_string(options.height) +
                          " is outside " + std::to_string(kMinSheetWidth) + "x" + std::to_string(kMinSheetHeight) + " to " +
                          std::to_string(kMaxSheetSide) + "x" + std::to_string(kMaxSheetSide)};
  }
  if (options.tickEvery < 0) return base::Error{"tick step " + std::to_string(options.tickEvery) + " is negative"};
  if (options.views < 0 || options.views > kMaxViews || options.viewFrames.size() > kMaxViews) {
    return base::Error{std::to_string(options.viewFrames.empty() ? options.views : static_cast<int>(options.viewFrames.size())) +
                          " views: a sheet holds 0 to " + std::to_string(kMaxViews)};
  }
  if (base::Status s = CheckFlight(flight); !s) return s;

  // Built aside, so that a failure leaves this sheet as it was.
  Sheet sheet;
  sheet.options_ = options;
  sheet.options_.caption = text::ValidUtf8(options.caption);
  sheet.style_ = StyleFor(options.width, options.height);
  sheet.flight_ = flight;
  if (base::Status s = sheet.PickViews(); !s) return s;
  const Bounds flightBounds = FlightBounds(flight);
  const Bounds terrainBounds = TerrainBounds(terrain);

  Range anyHeight = flightBounds.z;
  anyHeight.Add(terrainBounds.z);
  // The pictures share the shape of the first one's camera (a flight keeps one aspect), held to
  // between 1:4 and 4:1 so that a strip of them stays readable.
  const float firstAspect = sheet.viewFrames_.empty() ? 0.0f : flight.frames[sheet.viewFrames_.front()].aspect;
  const double viewAspect = firstAspect > 0.0f ? std::clamp(static_cast<double>(firstAspect), 0.25, 4.0) : scene::kDefaultAspect;
  std::optional<Layout> layout =
      LayOut(sheet.options_, sheet.style_, anyHeight, flight, sheet.viewFrames_.size(), viewAspect, kReservedNoteRows);
  if (!layout) {
    // A small page gives the notes only the rows they fill.
    layout = LayOut(sheet.options_, sheet.style_, anyHeight, flight, sheet.viewFrames_.size(), viewAspect, 0);
  }
  // The smallest pages leave out the notes, then the views, rather than the plan and profile.
  if (!layout && !sheet.options_.notes.empty()) {
    sheet.notesLeftOut_ = true;
    sheet.options_.notes.clear();
    layout = LayOut(sheet.options_, sheet.style_, anyHeight, flight, sheet.viewFrames_.size(), viewAspect, 0);
  }
  if (!layout && !sheet.viewFrames_.empty()) {
    sheet.viewsLeftOut_ = sheet.viewFrames_.size();
    sheet.viewFrames_.clear();
    layout = LayOut(sheet.options_, sheet.style_, anyHeight, flight, 0, viewAspect, 0);
  }
  if (!layout) {
    return base::Error{"plot size " + std::to_string(options.width) + "x" + std::to_string(options.height) +
                          " leaves no room for the views beside the labels"};
  }
  sheet.legend_ = layout->legend;
  sheet.viewBoxes_ = layout->views;
  sheet.noteRows_ = layout->noteRows;
  sheet.notesTop_ = layout->notesTop;
  SheetStyle& style = sheet.style_;
  style.wedgeRadius = std::max(style.tickLength * 1.8, 0.08 * std::min(layout->plan.Width(), layout->plan.Height()));
  const double pad = std::min(style.wedgeRadius + style.font, 0.25 * std::min(layout->plan.Width(), layout->plan.Height()));
  sheet.plan_ = FramePlan(layout->plan, pad, flightBounds, terrainBounds);
  sheet.planTickStep_ = RoundCoordinateStep(sheet.plan_, style);
  const std::vector<Point3> normals = SmoothNormals(terrain);
  if (base::Status s = RasteriseTerrain(terrain, GridFor(sheet.plan_, sheet.cell_), sheet.grid_, normals); !s) {
    return s;
  }

  sheet.FindGround();
  sheet.FrameProfile(layout->profile);
  sheet.RenderViews(terrain, normals);
  sheet.cuts_ = FindCuts(flight);
  if (sheet.cuts_.size() > kMostMarkedCuts) {
    sheet.unmarkedCuts_ = sheet.cuts_.size();
    sheet.cuts_ = {};
  }
  sheet.tickEvery_ = TickStep(flight, options.tickEvery);
  sheet.PickMarks();
  *this = std::move(sheet);
  return {};
}

void Sheet::FrameProfile(const PageBox& box) {
  const std::vector<FlightFrame>& frames = flight_.frames;
  distance_.resize(frames.size());
  Range heights;
  double travelled = 0.0;
  for (std::size_t k = 0; k < frames.size(); ++k) {
    if (k > 0) {
      travelled += std::hypot(double(frames[k].position.x) - frames[k - 1].position.x,
                              double(frames[k].position.y) - frames[k - 1].position.y);
    }
    distance_[k] = travelled;
    heights.Add(frames[k].position.z);
    if (!std::isnan(ground_[k])) heights.Add(ground_[k]);
  }
  // A level flight gets a band around its height, wide enough to stay distinct in doubles.
  const double magnitude = std::max(std::fabs(heights.low), std::fabs(heights.high));
  const double zPad =
      heights.Size() > 1e-9 * std::max(1.0, magnitude) ? 0.1 * heights.Size() : std::max(1.0, 1e-3 * magnitude);
  const double zSpan = heights.Size() + 2.0 * zPad;
  // A camera that does not move in plan stands at the middle of a distance axis as wide, at one
  // scale, as its heights are tall.
  const bool still = !(travelled > 1e-9 * std::max(1.0, magnitude));
  // Room at both ends for the first and last frames' wedges.
  const double pad = std::min(ProfileWedgeRadius(style_, box), 0.25 * box.Width());
  const double along = still ? box.Height() / zSpan : (box.Width() - 2.0 * pad) / travelled;
  const double up = box.Height() / zSpan;
  profile_.box = box;
  profile_.scale = std::min(along, up);
  profile_.heightScale = profile_.scale;
  if (up > along / kLeastProfileFill) profile_.heightScale = along * RoundStepAtMost(up / along);
  profile_.leftDistance = still ? -0.5 * box.Width() / profile_.scale : -pad / profile_.scale;
  // Heights centred in the box.
  profile_.bottomZ = heights.Middle() - 0.5 * box.Height() / profile_.heightScale;
}

base::Status Sheet::PickViews() {
  const std::vector<FlightFrame>& frames = flight_.frames;
  viewFrames_.clear();
  if (!options_.viewFrames.empty()) {
    for (int frame : options_.viewFrames) {
      auto at = std::lower_bound(frames.begin(), frames.end(), frame,
                                 [](const FlightFrame& f, int number) { return f.frame < number; });
      if (at == frames.end() || at->frame != frame) {
        return base::Error{"view frame " + std::to_string(frame) + " is not one of the flight's frames (" +
                              std::to_string(frames.front().frame) + " to " + std::to_string(frames.back().frame) +
                              ")"};
      }
      viewFrames_.push_back(static_cast<std::size_t>(at - frames.begin()));
    }
    return {};
  }
  // Spread from the first frame to the last; a short flight gives fewer pictures.
  const std::size_t count = std::min(static_cast<std::size_t>(options_.views), frames.size());
  for (std::size_t k = 0; k < count; ++k) {
    viewFrames_.push_back(count == 1 ? 0 : static_cast<std::size_t>(std::llround(
                                               static_cast<double>(k) * static_cast<double>(frames.size() - 1) /
                                               static_cast<double>(count - 1))));
  }
  return {};
}

void Sheet::RenderViews(const Terrain& terrain, const std::vector<Point3>& normals) {
  const ViewTerrain view{&terrain, normals, grid_.MinHeight(), grid_.MaxHeight()};
  views_.resize(viewFrames_.size());
  for (std::size_t k = 0; k < viewFrames_.size(); ++k) {
    const PageBox& box = viewBoxes_[k];
    const int width = std::max(1, static_cast<int>(std::lround(box.Width() * kViewPixelsPerUnit)));
    const int height = std::max(1, static_cast<int>(std::lround(box.Height() * kViewPixelsPerUnit)));
    views_[k] = RenderView(view, flight_.frames[viewFrames_[k]], width, height);
  }
}

void Sheet::FindGround() {
  const std::vector<FlightFrame>& frames = flight_.frames;
  ground_.resize(frames.size());
  bool previousBelow = false;
  for (std::size_t k = 0; k < frames.size(); ++k) {
    const Point3& p = frames[k].position;
    const std::optional<float> ground = grid_.HeightAt(p.x, p.y);
    ground_[k] = ground ? *ground : std::numeric_limits<float>::quiet_NaN();
    const bool below = ground && p.z < *ground;
    if (below) AppendFrame(belowGround_, frames[k].frame, previousBelow);
    previousBelow = below;
  }
}

void Sheet::PickMarks() {
  // A tick at the first frame at or after each multiple of the step; the ticks on multiples of
  // kWedgeEvery steps also get a wedge and a label, as do the first and the last frame.
  const std::vector<FlightFrame>& frames = flight_.frames;
  const long long step = tickEvery_;
  long long next = FloorMultiple(frames.front().frame, step);
  if (next < frames.front().frame) next += step;
  for (std::size_t k = 0; k < frames.size(); ++k) {
    const long long f = frames[k].frame;
    if (f < next) continue;
    ticks_.push_back(k);
    const long long nominal = FloorMultiple(f, step);
    if (nominal % (kWedgeEvery * step) == 0) {
      wedges_.push_back(k);
      labels_.push_back(k);
    }
    next = nominal + step;
  }
  for (std::vector<std::size_t>* marks : {&wedges_, &labels_}) {
    marks->insert(marks->begin(), 0);
    marks->push_back(frames.size() - 1);
    marks->erase(std::unique(marks->begin(), marks->end()), marks->end());
  }
  // The views' frames are labelled too, so that each picture can be found on the path.
  labels_.insert(labels_.end(), viewFrames_.begin(), viewFrames_.end());
  std::sort(labels_.begin(), labels_.end());
  labels_.erase(std::unique(labels_.begin(), labels_.end()), labels_.end());
}

void Sheet::Draw(cairo_t* cr) const {
  cairo_save(cr);
  // Curves flattened to 0.3 page units rather than cairo's 0.1: the round joins of a long path
  // cost a sixth less to fill, and the difference is below what a pixel shows.
  cairo_set_tolerance(cr, 0.3);
  cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
  cairo_paint(cr);

  text::SetFont(cr, style_.titleFont, true);
  drawing::SetColour(cr, drawing::kInk);
  const std::string caption = text::Fit(cr, options_.caption, options_.width - 2.0 * style_.margin);
  text::Show(cr, caption, style_.margin, style_.margin, text::Align::Left, text::Anchor::Top);

  std::vector<PagePoint> points(flight_.frames.size());
  for (std::size_t k = 0; k < points.size(); ++k) {
    const Point3& p = flight_.frames[k].position;
    points[k] = plan_.PageFromWorld(p.x, p.y);
  }
  drawing::DrawPlan(cr, *this, points);
  for (std::size_t k = 0; k < points.size(); ++k) {
    points[k] = profile_.PageFromDistanceHeight(distance_[k], flight_.frames[k].position.z);
  }
  drawing::DrawProfile(cr, *this, points);
  drawing::DrawViews(cr, *this);
  drawing::DrawLegend(cr, *this);
  drawing::DrawNotes(cr, *this);
  cairo_restore(cr);
}

} // namespace plot
