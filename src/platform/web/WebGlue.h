#pragma once

// The page's side of the web backend, written in JavaScript (web/glue.js, linked with
// --js-library): the canvas and its size, drawing with Canvas 2D, the tap that starts the app,
// new tabs, and the read-only hooks a test reads from `window.musicbox`. Coordinates given to the
// drawing calls are the host's logical screen pixels; mb_frame_begin sets the letterbox they are
// fitted into.

extern "C" {

// Sizes the canvas to the page at the device's pixel ratio, but never with more canvas pixels
// than logical ones across the logical screen fitted in (the browser scales the canvas up to
// the device's pixels); its size in canvas pixels, and the ratio of canvas pixels to the CSS
// pixels pointer events come in.
void mb_canvas_size(int logicalWidth, int logicalHeight, int* width, int* height,
                    double* pixelRatio);
// Calls `frame(data)` at every animation frame of the browser, on the part of the stack below
// the caller's frames, which the caller keeps (emscripten_unwind_to_js_event_loop).
void mb_frame_loop(void (*frame)(void*), void* data);
void mb_frame_loop_stop();
// Whether the first tap ("tap to play") has come; it unlocks the page's sound.
int mb_tapped();
// Clears the canvas and fits the logical screen into it: scaled by `scale`, moved by the offset.
// With `covered`, what the frame draws first hides the whole screen, and only the bars around
// it are cleared.
void mb_frame_begin(double scale, double offsetX, double offsetY, int logicalWidth,
                    int logicalHeight, int covered);
// As mb_frame_begin, for a frame that draws again only parts of the canvas, which keeps the
// rest: clears `count` rectangles of canvas pixels (x, y, width, height after each other in
// `rects`) and lets the frame's drawing touch nothing else.
void mb_frame_part(double scale, double offsetX, double offsetY, int logicalWidth,
                   int logicalHeight, int covered, const int* rects, int count);
// Counts what makes the same drawing calls show something else than they did: an atlas decoded
// or found unreadable, the texts' font loaded, the canvas's pixels lost (resized, its context
// given back by the browser).
int mb_page_generation();
// The size of the block of lines mb_draw_text draws, in logical pixels, before any stroke.
void mb_text_extent(const char* text, double fontSize, double width, int wrap, double* blockWidth,
                    double* blockHeight);
// Fetches an atlas picture from its address (relative to the page); it draws once decoded.
void mb_load_atlas(int index, const char* address);
// Part of an atlas into a box: centre, size, clockwise degrees, how much shows from the left.
// 0 when the atlas is one the browser could not read (the caller draws a stand-in); 1 when it is
// drawn or still being decoded.
int mb_draw_image(int atlas, double sx, double sy, double sw, double sh, double cx, double cy,
                  double w, double h, double rotation, double alpha, int flipX, double fill);
// A stand-in for a picture the atlases lack: a rounded box in the colour with the name in it,
// or, with no name, a plain box of that colour.
void mb_draw_box(const char* name, double cx, double cy, double w, double h, double rotation,
                 double alpha, double fill, int r, int g, int b);
// A text in a box: anchor 0..3 as TextAnchor (upper left, centre, right; middle centre),
// wrapped within the width when `wrap`.
void mb_draw_text(const char* text, double cx, double cy, double w, double h, double fontSize,
                  int r, int g, int b, int a, int anchor, int wrap, double rotation, double alpha);
// A four-pointed star filling its box.
void mb_draw_sparkle(double cx, double cy, double w, double h, double rotation, int r, int g, int b,
                     double alpha);
// Opens the address in a new tab; whether the browser opened one.
int mb_open_tab(const char* address);
// What `window.musicbox` reports: the scene shown and the frames drawn; `ready` once one is.
void mb_report(const char* scene, int framesDrawn);
// A fault that stops the app, shown on the page instead of a blank canvas.
void mb_show_fault(const char* text);
// Something the app plays on without, said once on the page.
void mb_show_notice(const char* text);
}
