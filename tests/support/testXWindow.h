#pragma once
// What the X server itself says of a window, apart from what SDL reckons.
// (Kept out of the tests' own files: Xlib's macros clash with GoogleTest's names.)
#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

// The window's size as the server has it, which is what the player sees;
// false when the window is not an X window or the server cannot tell.
bool testX_WindowSize(SDL_Window* pWindow, int* pW, int* pH);

// Puts the window over every other on the display (tests running side by
// side on one display open theirs over it); false when it is not an X window.
bool testX_RaiseWindow(SDL_Window* pWindow);

// The window's pixels as the server shows them (what the player sees), row
// by row from the top, three bytes (red, green, blue) each; false when the
// window is not an X window, is not mapped or cannot be read. Where another
// window lies over it, that one's pixels are read.
bool testX_WindowPixels(SDL_Window* pWindow, std::vector<uint8_t>& rgb, int* pW, int* pH);
