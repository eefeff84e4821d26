/*
 * Asks the X server directly about an SDL window. Each function gets the native display and window
 * from SDL, gives up unless the driver is X11, and syncs with the server so that requests already
 * queued take effect. Outputs are written only on the way to success.
 */
#include "support/testXWindow.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xutil.h>

bool testX_WindowSize(SDL_Window* pWindow, int* pW, int* pH)
{
    SDL_SysWMinfo info;
    // SDL reads the version from the struct to know which layout the caller was built with, so it
    // must be filled in before the call.
    SDL_VERSION(&info.version);
    if (!pWindow || !SDL_GetWindowWMInfo(pWindow, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    // Whatever was asked of the server is done before the question.
    XSync(info.info.x11.display, False);
    XWindowAttributes a;
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a)) return false;
    *pW = a.width;
    *pH = a.height;
    return true;
}

bool testX_RaiseWindow(SDL_Window* pWindow)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!pWindow || !SDL_GetWindowWMInfo(pWindow, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    XRaiseWindow(info.info.x11.display, info.info.x11.window);
    XSync(info.info.x11.display, False);
    return true;
}

bool testX_WindowPixels(SDL_Window* pWindow, std::vector<uint8_t>& rgb, int* pW, int* pH)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!pWindow || !SDL_GetWindowWMInfo(pWindow, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* d = info.info.x11.display;
    XSync(d, False);
    XWindowAttributes a;
    // XGetImage on an unmapped window is a protocol error, which by default ends the process, so
    // the map state is tested first.
    if (!XGetWindowAttributes(d, info.info.x11.window, &a) || a.map_state != IsViewable) return false;
    XImage* img = XGetImage(d, info.info.x11.window, 0, 0, static_cast<unsigned>(a.width),
                            static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!img) return false;
    // A true-colour visual: each channel where its mask says, eight bits wide.
    auto shift = [](unsigned long mask) {
        // Counts the zero bits below the mask: 0xFF00 gives 8. The loop's first test keeps an
        // empty mask from spinning forever.
        int s = 0;
        while (mask && !(mask & 1)) mask >>= 1, ++s;
        return s;
    };
    const int rs = shift(img->red_mask), gs = shift(img->green_mask), bs = shift(img->blue_mask);
    rgb.resize(static_cast<size_t>(a.width) * a.height * 3);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned long px = XGetPixel(img, x, y);
            uint8_t* o = &rgb[(static_cast<size_t>(y) * a.width + x) * 3];
            o[0] = static_cast<uint8_t>((px & img->red_mask) >> rs);
            o[1] = static_cast<uint8_t>((px & img->green_mask) >> gs);
            o[2] = static_cast<uint8_t>((px & img->blue_mask) >> bs);
        }
    // XGetImage hands the image to the caller, who has to free it.
    XDestroyImage(img);
    *pW = a.width;
    *pH = a.height;
    return true;
}
