#pragma once
// The parts of Sheet::Draw, one file each. Internal to plot/: each takes the prepared sheet and
// the page positions of its frames in the view it draws.
#include <cairo.h>

#include <string>
#include <vector>

#include "plot/Sheet.h"

namespace plot::drawing {


/// Colours shared by the views and the legend, so the key shows what the views draw.
inline constexpr Rgb kInk{0.12, 0.12, 0.14};
inline constexpr Rgb kCasing{0.08, 0.08, 0.10};
inline constexpr Rgb kWarning{0.85, 0.10, 0.10};
inline constexpr Rgb kGround{0.80, 0.70, 0.52};
inline constexpr Rgb kGroundEdge{0.52, 0.40, 0.24};
inline constexpr Rgb kContour{0.36, 0.27, 0.16};
inline constexpr Rgb kNoTerrain{0.93, 0.93, 0.92};

void SetColour(cairo_t* cr, const Rgb& c, double alpha = 1.0);

/// The flight path through points (one per frame): a dark casing (red where the camera is below
/// ground), the frame ramp over it, each stroke carrying mark as its miter limit; the step
/// across a cut is a thin dashed line instead. Points closer than a third of a page unit to the
/// last one drawn are skipped, so a long flight costs what the page can show.
void StrokePath(cairo_t* cr, const Sheet& sheet, const std::vector<PagePoint>& points, double mark);
/// A fan of radius r around the page direction angle, half wide on each side: a translucent fill in
/// colour and an outline in colour over a white halo, so it stands out over dark and pale ground
/// alike. The outline's stroke carries mark as its miter limit.
void FillWedge(cairo_t* cr, PagePoint at, double angle, double half, double r, const Rgb& colour, double thin,
               double mark = 10.0);
/// Frame numbers beside the path (points, one per frame) inside box: the start and the end first,
/// then the sheet's label frames, each at the first place beside its point that stays inside the
/// box and clear of taken, which receives the boxes of the labels drawn.
void DrawFrameLabels(cairo_t* cr, const Sheet& sheet, const std::vector<PagePoint>& points, const PageBox& box,
                     std::vector<PageBox>& taken);
/// image painted with its top left corner at (x, y), scale page units a pixel; an SVG surface gets
/// it as PNG data encoded by the tool's own writer (cairo's own is slow).
void PaintImage(cairo_t* cr, cairo_surface_t* image, double x, double y, double scale);
/// A view's title in the band above its box.
void DrawViewTitle(cairo_t* cr, const Sheet& sheet, const PageBox& box, const std::string& title);
/// A view's thin outline and its title above it.
void DrawViewFrame(cairo_t* cr, const Sheet& sheet, const PageBox& box, const std::string& title);
/// A new ARGB image of width x height pixels, flushed for direct writes to its data; null when
/// cairo cannot make it. The caller owns it.
cairo_surface_t* NewImageSurface(int width, int height);
/// An X of half size s.
void StrokeCross(cairo_t* cr, PagePoint at, double s, double width, const Rgb& colour);

void DrawPlan(cairo_t* cr, const Sheet& sheet, const std::vector<PagePoint>& points);
void DrawProfile(cairo_t* cr, const Sheet& sheet, const std::vector<PagePoint>& points);
void DrawViews(cairo_t* cr, const Sheet& sheet);
void DrawLegend(cairo_t* cr, const Sheet& sheet);
void DrawNotes(cairo_t* cr, const Sheet& sheet);

/// The legend column's width for these scale labels (frame and height numbers), with the key.
double LegendWidth(cairo_t* cr, const SheetStyle& style, const std::vector<std::string>& scaleLabels);

} // namespace plot::drawing
