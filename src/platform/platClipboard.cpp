#include "platform/platClipboard.h"

#include <SDL2/SDL.h>

static PlatClipboardHook platClipboard_hook = nullptr;

bool platClipboard_GetText(std::string* pOut)
{
    if (!pOut) return false;
    pOut->clear();
    if (platClipboard_hook) return platClipboard_hook(pOut);
    // Without SDL's video the clipboard cannot be reached: it holds nothing.
    if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_HasClipboardText()) return false;
    char* pText = SDL_GetClipboardText();
    if (!pText) return false;
    *pOut = pText;
    SDL_free(pText);
    return !pOut->empty();
}

void platClipboard_SetHook(PlatClipboardHook hook)
{
    platClipboard_hook = hook;
}
