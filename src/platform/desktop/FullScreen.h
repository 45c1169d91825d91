#pragma once

#include <SDL.h>

namespace mb {

// Opens the app's window: with `fullScreen`, one that covers the whole first display, with or
// without a window manager; otherwise a resizable window of the size asked, centred. nullptr,
// with SDL's error, when no window opens.
SDL_Window* openAppWindow(bool fullScreen, int width, int height);

// Raises the window over the others and gives it the keyboard (grabbed, with the child lock).
void bringToFront(SDL_Window* window, bool grabKeyboard);

// Whether the window covers the bounds of the display it is on.
bool coversItsDisplay(SDL_Window* window);

}  // namespace mb
