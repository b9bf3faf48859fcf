#include "plot/Sheet.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "plot/Cuts.h"
#include "plot/NiceNumber.h"
#include "plot/SheetDrawing.h"
#include "plot/SheetText.h"

namespace plot {

namespace {

constexpr int kMinWidth = 160;
constexpr int kMinHeight = 120;
constexpr int kMaxSide = 8192;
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

std::optional<std::string> CheckFlight(const Flight& flight) {
  if (flight.frames.empty()) return "the flight has no frames to plot";
  for (std::size_t k = 0; k < flight.frames.size(); ++k) {
    const FlightFrame& f = flight.frames[k];
    const std::string name = "frame " + std::to_string(f.frame);
    if (!Finite(f.position)) return name + ": position is not finite " + Describe(f.position);
    if (!Finite(f.viewDirection)) return name + ": view direction is not finite " + Describe(f.viewDirection);
    if (!Finite(f.upDirection)) return name + ": up direction is not finite " + Describe(f.upDirection);
    if (!std::isfinite(f.horizontalFov)) return name + ": field of view is not finite";
    if (!std::isfinite(f.aspect)) return name + ": aspect is not finite";
    if (k > 0 && f.frame <= flight.frames[k - 1].frame) {
      return name + " follows frame " + std::to_string(flight.frames[k - 1].frame) + ": frame numbers must increase";
    }
  }
  return std::nullopt;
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
  bool Empty() const { return !(low <= high); }
  double Size() const { return Empty() ? 0.0 : high - low; }
};

/// The widest labels a height scale over range could carry, for reserving room.
std::vector<std::string> HeightLabels(const Range& range) {
  if (range.Empty()) return {};
  const double step = RoundStepAtLeast(std::max(range.Size(), 1e-6) / 5.0);
  return {FormatOnStep(std::floor(range.low / step) * step, step),
          FormatOnStep(std::ceil(range.high / step) * step, step)};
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

std::optional<std::string> Sheet::Prepare(const Flight& flight, const Terrain& terrain, const SheetOptions& options) {
  if (options.width < kMinWidth || options.height < kMinHeight || options.width > kMaxSide ||
      options.height > kMaxSide) {
    return "plot size " + std::to_string(options.width) + "x" + std::to_string(options.height) + " is outside " +
           std::to_string(kMinWidth) + "x" + std::to_string(kMinHeight) + " to " + std::to_string(kMaxSide) + "x" +
           std::to_string(kMaxSide);
  }
  if (options.tickEvery < 0) return "tick step " + std::to_string(options.tickEvery) + " is negative";
  if (auto error = CheckFlight(flight)) return error;

  *this = Sheet();
  options_ = options;
  options_.caption = text::ValidUtf8(options.caption);
  style_ = StyleFor(options.width, options.height);
  flight_ = flight;
  const std::vector<FlightFrame>& frames = flight_.frames;
  const std::size_t n = frames.size();
  const double W = options.width;
  const double H = options.height;

  Range planX, planY, cameraZ, terrainZ, terrainX, terrainY;
  for (const FlightFrame& f : frames) {
    planX.Add(f.position.x);
    planY.Add(f.position.y);
    cameraZ.Add(f.position.z);
  }
  for (const Point3& p : terrain.positions) {
    if (!Finite(p)) continue;  // reported by RasteriseTerrain
    terrainX.Add(p.x);
    terrainY.Add(p.y);
    terrainZ.Add(p.z);
  }

  // Boxes: the caption on top, the legend column at the right, the plan view over the elevation
  // view, each under a band for its title, the elevation's height labels at the left and its
  // frame labels below.
  Scratch scratch;
  cairo_t* cr = scratch.get();
  Range anyZ = cameraZ;
  if (!terrainZ.Empty()) {
    anyZ.Add(terrainZ.low);
    anyZ.Add(terrainZ.high);
  }
  std::vector<std::string> scaleLabels = HeightLabels(anyZ);
  text::SetFont(cr, style_.font);
  double axisWidth = 0.0;
  for (const std::string& label : scaleLabels) axisWidth = std::max(axisWidth, text::Width(cr, label));
  scaleLabels.push_back(std::to_string(frames.front().frame));
  scaleLabels.push_back(std::to_string(frames.back().frame));
  const double legendWidth = drawing::LegendWidth(cr, style_, scaleLabels);

  const double band = std::round(style_.font * 1.5);
  const double top = std::round(style_.margin + style_.titleFont * 1.6) + band;
  legend_ = {W - style_.margin - legendWidth, top, W - style_.margin, H - style_.margin};
  const double left = std::round(style_.margin + axisWidth + style_.font * 0.7);
  const double right = std::round(legend_.left - style_.font * 1.2);
  const double bottom = std::round(H - style_.margin - style_.font * 1.7);
  const double gap = std::round(style_.font * 0.6) + band;
  const double planHeight = std::round((bottom - top - gap) * 0.66);
  plan_.box = {left, top, right, top + planHeight};
  elevation_.box = {left, plan_.box.bottom + gap, right, bottom};
  if (plan_.box.Width() < 16 || elevation_.box.Height() < 8) {
    return "plot size " + std::to_string(options.width) + "x" + std::to_string(options.height) +
           " leaves no room for the views beside the labels";
  }
  style_.wedgeRadius = std::max(style_.tickLength * 1.8, 0.08 * std::min(plan_.box.Width(), plan_.box.Height()));

  // Plan extent: the path with room for wedges and labels around it, widened to the box's shape
  // so the terrain fills the view. A camera that never moves in plan gets the terrain's extent.
  double extentW = planX.Size();
  double extentH = planY.Size();
  double centreX = (planX.low + planX.high) / 2.0;
  double centreY = (planY.low + planY.high) / 2.0;
  const double tiny = 1e-6 * std::max({1.0, std::fabs(centreX), std::fabs(centreY)});
  if (extentW <= tiny && extentH <= tiny) {
    if (terrainX.Size() > tiny || terrainY.Size() > tiny) {
      terrainX.Add(centreX);
      terrainY.Add(centreY);
      extentW = terrainX.Size();
      extentH = terrainY.Size();
      centreX = (terrainX.low + terrainX.high) / 2.0;
      centreY = (terrainY.low + terrainY.high) / 2.0;
    } else {
      extentW = extentH = std::max(2.0, 1e-3 * std::max(std::fabs(centreX), std::fabs(centreY)));
    }
  }
  const double pad = std::min(style_.wedgeRadius + style_.font, 0.25 * std::min(plan_.box.Width(), plan_.box.Height()));
  plan_.scale = std::min((plan_.box.Width() - 2.0 * pad) / std::max(extentW, tiny),
                         (plan_.box.Height() - 2.0 * pad) / std::max(extentH, tiny));
  plan_.worldLeft = centreX - plan_.box.Width() / 2.0 / plan_.scale;
  plan_.worldTop = centreY + plan_.box.Height() / 2.0 / plan_.scale;

  // One grid node per page unit of the plan view, at the centre of each pixel of a PNG.
  cell_ = std::max(1.0, std::sqrt(plan_.box.Width() * plan_.box.Height() / kMaxGridNodes));
  GridSpec spec;
  spec.columns = std::max(2, static_cast<int>(std::ceil(plan_.box.Width() / cell_)));
  spec.rows = std::max(2, static_cast<int>(std::ceil(plan_.box.Height() / cell_)));
  spec.step = cell_ / plan_.scale;
  spec.x0 = plan_.worldLeft + 0.5 * spec.step;
  spec.y0 = plan_.worldTop - 0.5 * spec.step;
  if (auto error = RasteriseTerrain(terrain, spec, grid_)) return error;

  ground_.resize(n);
  Range elevationZ = cameraZ;
  bool previousBelow = false;
  for (std::size_t k = 0; k < n; ++k) {
    const Point3& p = frames[k].position;
    const std::optional<float> ground = grid_.HeightAt(p.x, p.y);
    ground_[k] = ground ? *ground : std::numeric_limits<float>::quiet_NaN();
    if (ground) elevationZ.Add(*ground);
    const bool below = ground && p.z < *ground;
    if (below) AppendFrame(belowGround_, frames[k].frame, previousBelow);
    previousBelow = below;
  }

  elevation_.firstFrame = frames.front().frame;
  elevation_.lastFrame = frames.back().frame;
  if (n == 1) {
    elevation_.firstFrame -= 1.0;
    elevation_.lastFrame += 1.0;
  }
  // A level flight gets a band around its height, wide enough to stay distinct in doubles.
  const double zMagnitude = std::max(std::fabs(elevationZ.low), std::fabs(elevationZ.high));
  const double zPad = elevationZ.Size() > 1e-9 * std::max(1.0, zMagnitude) ? 0.1 * elevationZ.Size()
                                                                           : std::max(1.0, 1e-3 * zMagnitude);
  elevation_.bottomZ = elevationZ.low - zPad;
  elevation_.topZ = elevationZ.high + zPad;

  cuts_ = FindCuts(flight_);

  const long long span = static_cast<long long>(frames.back().frame) - frames.front().frame;
  tickEvery_ = options.tickEvery > 0
                   ? options.tickEvery
                   : static_cast<int>(std::max(1.0, std::round(RoundStepNear(std::max<double>(span, 1) / kDefaultTicks))));
  const long long step = tickEvery_;
  long long next = FloorMultiple(frames.front().frame, step);
  if (next < frames.front().frame) next += step;
  for (std::size_t k = 0; k < n; ++k) {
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
    marks->push_back(n - 1);
    marks->erase(std::unique(marks->begin(), marks->end()), marks->end());
  }
  return std::nullopt;
}

void Sheet::Draw(cairo_t* cr) const {
  cairo_save(cr);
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
