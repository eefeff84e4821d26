#include "platform/platMessageBox.h"

#include <SDL2/SDL.h>

#include <cstdio>

static PlatMessageBoxHook platMessageBox_hook = nullptr;

void platMessageBox_Show(const char* pText, const char* pCaption, uint32_t flags)
{
    const char* text = pText ? pText : "";
    const char* caption = pCaption ? pCaption : "";
    if (platMessageBox_hook) {
        platMessageBox_hook(text, caption, flags);
        return;
    }
    // Without a display SDL cannot show the box; the text still reaches the
    // terminal so a failed start-up is never silent.
    std::fprintf(stderr, "%s: %s\n", caption, text);
    Uint32 kind = (flags & PLATMESSAGEBOX_ERROR) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    SDL_ShowSimpleMessageBox(kind, caption, text, nullptr);
}

void platMessageBox_SetHook(PlatMessageBoxHook hook)
{
    platMessageBox_hook = hook;
}
