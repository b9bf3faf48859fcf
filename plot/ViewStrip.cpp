// The strip of pictures from the camera and the notes at the foot of the sheet.
#include <cstring>

#include "plot/SheetDrawing.h"
#include "plot/SheetText.h"

namespace plot::drawing {

namespace {

/// The picture as a cairo image the caller owns; null when cairo cannot allocate it.
cairo_surface_t* ImageOf(const ViewPicture& picture) {
  cairo_surface_t* image = NewImageSurface(picture.width, picture.height);
  if (image == nullptr) return nullptr;
  unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  for (int y = 0; y < picture.height; ++y) {
    // Copies row by row because cairo chooses the stride and may pad a row, while the picture's
    // rows are packed: row 2 of a picture 100 pixels wide starts at pixel 200 here but at byte 2 *
    // stride in the image.
    std::memcpy(data + static_cast<std::size_t>(y) * stride, &picture.pixels[static_cast<std::size_t>(y) * picture.width],
                static_cast<std::size_t>(picture.width) * sizeof(std::uint32_t));
  }
  // Cairo has to be told that its pixels were written directly, or it may draw from stale cached
  // data.
  cairo_surface_mark_dirty(image);
  return image;
}

} // namespace

// Boxes, view frames and views run in parallel: index k picks one of each, and ViewFrames()[k] is
// in turn an index into the sheet's frames. The early return also keeps boxes.front() valid.
void DrawViews(cairo_t* cr, const Sheet& sheet) {
  const std::vector<PageBox>& boxes = sheet.ViewBoxes();
  if (boxes.empty()) return;
  const SheetStyle& style = sheet.Style();
  const std::vector<FlightFrame>& frames = sheet.Frames().frames;
  DrawViewTitle(cr, sheet, boxes.front(), "what the camera sees");
  // Page units per picture pixel; at 4 pixels per unit, pixel 100 would lie 25 units from the
  // box's edge.
  const double unit = 1.0 / Sheet::kViewPixelsPerUnit;
  for (std::size_t k = 0; k < boxes.size(); ++k) {
    const PageBox& box = boxes[k];
    const FlightFrame& frame = frames[sheet.ViewFrames()[k]];
    const std::optional<ViewPicture>& picture = sheet.Views()[k];
    cairo_save(cr);
    cairo_rectangle(cr, box.left, box.top, box.Width(), box.Height());
    // Keeps the picture, horizon and label inside the box, and limits the cairo_paint below to it.
    cairo_clip(cr);
    if (picture) {
      // Without an image the picture is skipped, but the horizon and label are still drawn.
      if (cairo_surface_t* image = ImageOf(*picture)) {
        PaintImage(cr, image, box.left, box.top, unit);
        cairo_surface_destroy(image);
      }
      if (const std::optional<PictureLine> horizon = HorizonLine(frame, picture->width, picture->height)) {
        cairo_move_to(cr, box.left + horizon->x0 * unit, box.top + horizon->y0 * unit);
        cairo_line_to(cr, box.left + horizon->x1 * unit, box.top + horizon->y1 * unit);
        cairo_set_line_width(cr, style.thinLine);
        SetColour(cr, kInk, 0.55);
        cairo_stroke(cr);
      }
    } else {
      SetColour(cr, kNoTerrain);
      cairo_paint(cr);
      text::SetFont(cr, style.font);
      text::ShowWithHalo(cr, "no view direction or field of view", (box.left + box.right) / 2.0,
                         (box.top + box.bottom) / 2.0, text::Align::Centre, text::Anchor::Middle, kInk);
    }
    text::SetFont(cr, style.font, true);
    text::ShowWithHalo(cr, "frame " + std::to_string(frame.frame), box.left + style.font * 0.4,
                       box.bottom - style.font * 0.5, text::Align::Left, text::Anchor::Baseline,
                       sheet.FrameColour(sheet.ViewFrames()[k]));
    // Drops the clip before the border is stroked: the line is centred on the box's edge, so the
    // clip would cut off its outer half.
    cairo_restore(cr);
    cairo_rectangle(cr, box.left, box.top, box.Width(), box.Height());
    cairo_set_line_width(cr, style.thinLine);
    SetColour(cr, kInk);
    cairo_stroke(cr);
  }
}

void DrawNotes(cairo_t* cr, const Sheet& sheet) {
  const SheetStyle& style = sheet.Style();
  // The save and restore keep the note font and the translucent ink from reaching later drawing.
  cairo_save(cr);
  text::SetFont(cr, style.noteFont);
  SetColour(cr, kInk, 0.85);
  double y = sheet.NotesTop();
  for (const std::string& row : sheet.NoteRows()) {
    text::Show(cr, row, style.margin, y, text::Align::Left, text::Anchor::Top);
    y += style.font * 1.25;
  }
  cairo_restore(cr);
}

} // namespace plot::drawing
