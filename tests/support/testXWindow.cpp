#include "support/testXWindow.h"

#include <SDL2/SDL_syswm.h>

bool testX_WindowSize(SDL_Window* pWindow, int* pW, int* pH)
{
    SDL_SysWMinfo info;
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
