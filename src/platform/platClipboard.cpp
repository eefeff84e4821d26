#include "platform/platClipboard.h"

#include <SDL2/SDL.h>

#include "platform/platText.h"

static PlatClipboardHook platClipboard_hook = nullptr;

bool platClipboard_GetText(std::string* pOut)
{
    if (!pOut) return false;
    pOut->clear();
    std::string utf8;
    if (platClipboard_hook) {
        if (!platClipboard_hook(&utf8)) return false;
    } else {
        // Without SDL's video the clipboard cannot be reached: it holds nothing.
        if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_HasClipboardText()) return false;
        char* pText = SDL_GetClipboardText();
        if (!pText) return false;
        utf8 = pText;
        SDL_free(pText);
    }
    // Decoded as typed text is: one byte per character.
    *pOut = platText_Utf8ToLatin1(utf8.c_str());
    return !pOut->empty();
}

void platClipboard_SetHook(PlatClipboardHook hook)
{
    platClipboard_hook = hook;
}
