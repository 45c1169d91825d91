#include "platform/desktop/FullScreen.h"

namespace mb {

SDL_Window* openAppWindow(bool fullScreen, int width, int height) {
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!fullScreen)
        return SDL_CreateWindow("Music Box", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                height, flags);
    // Full screen is a request to the window manager (_NET_WM_STATE_FULLSCREEN on X11). In a
    // kiosk session there is none, and the window would keep the size and place it was made
    // with; made at the display's own bounds, it covers the display either way.
    SDL_Rect bounds{0, 0, width, height};
    SDL_GetDisplayBounds(0, &bounds);
    SDL_Window* window = SDL_CreateWindow("Music Box", bounds.x, bounds.y, bounds.w, bounds.h,
                                          flags | SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (!window) return nullptr;
    SDL_PumpEvents();
    if (!coversItsDisplay(window)) {
        SDL_SetWindowPosition(window, bounds.x, bounds.y);
        SDL_SetWindowSize(window, bounds.w, bounds.h);
        SDL_PumpEvents();
    }
    return window;
}

void bringToFront(SDL_Window* window, bool grabKeyboard) {
    SDL_RestoreWindow(window);
    SDL_RaiseWindow(window);
    SDL_SetWindowInputFocus(window);
    // The grab takes hold once the window has the keyboard's focus.
    if (grabKeyboard) SDL_SetWindowKeyboardGrab(window, SDL_TRUE);
}

bool coversItsDisplay(SDL_Window* window) {
    SDL_Rect bounds{};
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return false;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    return x == bounds.x && y == bounds.y && w == bounds.w && h == bounds.h;
}

}  // namespace mb
