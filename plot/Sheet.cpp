#include "plot/Sheet.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "plot/Cuts.h"
#include "plot/NiceNumber.h"
#include "plot/SheetDrawing.h"
#include "plot/SheetText.h"

namespace plot {

namespace {

// The grid follows the plan view's pixels up to this many nodes; beyond, cells grow.
constexpr double kMaxGridNodes = 4.0e6;
constexpr int kColourSteps = 256;
constexpr double kDefaultTicks = 40.0;
// Ticks whose round frame number is a multiple of this many steps get a wedge and a label.
constexpr long long kWedgeEvery = 5;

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
  PageBox legend, plan, elevation;
};

/// The boxes: the caption on top, the legend column at the right, the plan view over the
/// elevation view, each under a band for its title, the elevation's height labels at the left
/// and its frame labels below; nullopt when the page is too small for them.
std::optional<Layout> LayOut(const SheetOptions& options, const SheetStyle& style, const Range& heights,
                             const Flight& flight) {
  Scratch scratch;
  cairo_t* cr = scratch.get();
  std::vector<std::string> scaleLabels = HeightLabels(heights);
  text::SetFont(cr, style.font);
  double axisWidth = 0.0;
  for (const std::string& label : scaleLabels) axisWidth = std::max(axisWidth, text::Width(cr, label));
  scaleLabels.push_back(std::to_string(flight.frames.front().frame));
  scaleLabels.push_back(std::to_string(flight.frames.back().frame));
  const double legendWidth = drawing::LegendWidth(cr, style, scaleLabels);

  const double W = options.width, H = options.height;
  const double band = std::round(style.font * 1.5);
  const double top = std::round(style.margin + style.titleFont * 1.6) + band;
  Layout layout;
  layout.legend = {W - style.margin - legendWidth, top, W - style.margin, H - style.margin};
  const double left = std::round(style.margin + axisWidth + style.font * 0.7);
  const double right = std::round(layout.legend.left - style.font * 1.2);
  const double bottom = std::round(H - style.margin - style.font * 1.7);
  const double gap = std::round(style.font * 0.6) + band;
  const double planHeight = std::round((bottom - top - gap) * 0.66);
  layout.plan = {left, top, right, top + planHeight};
  layout.elevation = {left, layout.plan.bottom + gap, right, bottom};
  if (layout.plan.Width() < 16 || layout.elevation.Height() < 8) return std::nullopt;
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

/// Frames across, heights (camera and ground) up with a tenth of their range above and below.
ElevationTransform FrameElevation(const PageBox& box, const Flight& flight, const Range& heights) {
  ElevationTransform elevation;
  elevation.box = box;
  elevation.firstFrame = flight.frames.front().frame;
  elevation.lastFrame = flight.frames.back().frame;
  if (flight.frames.size() == 1) {
    elevation.firstFrame -= 1.0;
    elevation.lastFrame += 1.0;
  }
  // A level flight gets a band around its height, wide enough to stay distinct in doubles.
  const double magnitude = std::max(std::fabs(heights.low), std::fabs(heights.high));
  const double pad =
      heights.Size() > 1e-9 * std::max(1.0, magnitude) ? 0.1 * heights.Size() : std::max(1.0, 1e-3 * magnitude);
  elevation.bottomZ = heights.low - pad;
  elevation.topZ = heights.high + pad;
  return elevation;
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
  if (base::Status s = CheckFlight(flight); !s) return s;

  // Built aside, so that a failure leaves this sheet as it was.
  Sheet sheet;
  sheet.options_ = options;
  sheet.options_.caption = text::ValidUtf8(options.caption);
  sheet.style_ = StyleFor(options.width, options.height);
  sheet.flight_ = flight;
  const Bounds flightBounds = FlightBounds(flight);
  const Bounds terrainBounds = TerrainBounds(terrain);

  Range anyHeight = flightBounds.z;
  anyHeight.Add(terrainBounds.z);
  const std::optional<Layout> layout = LayOut(sheet.options_, sheet.style_, anyHeight, flight);
  if (!layout) {
    return base::Error{"plot size " + std::to_string(options.width) + "x" + std::to_string(options.height) +
                          " leaves no room for the views beside the labels"};
  }
  sheet.legend_ = layout->legend;
  SheetStyle& style = sheet.style_;
  style.wedgeRadius = std::max(style.tickLength * 1.8, 0.08 * std::min(layout->plan.Width(), layout->plan.Height()));
  const double pad = std::min(style.wedgeRadius + style.font, 0.25 * std::min(layout->plan.Width(), layout->plan.Height()));
  sheet.plan_ = FramePlan(layout->plan, pad, flightBounds, terrainBounds);
  if (base::Status s = RasteriseTerrain(terrain, GridFor(sheet.plan_, sheet.cell_), sheet.grid_); !s) return s;

  sheet.FindGround();
  Range heights = flightBounds.z;
  for (float ground : sheet.ground_) {
    if (!std::isnan(ground)) heights.Add(ground);
  }
  sheet.elevation_ = FrameElevation(layout->elevation, flight, heights);
  sheet.cuts_ = FindCuts(flight);
  sheet.tickEvery_ = TickStep(flight, options.tickEvery);
  sheet.PickMarks();
  *this = std::move(sheet);
  return {};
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
    points[k] = elevation_.PageFromFrameHeight(flight_.frames[k].frame, flight_.frames[k].position.z);
  }
  drawing::DrawElevation(cr, *this, points);
  drawing::DrawLegend(cr, *this);
  cairo_restore(cr);
}

} // namespace plot
