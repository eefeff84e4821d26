#pragma once
// The clipboard's text, in place of the Windows clipboard (CF_TEXT).
//
// Read through SDL; tests install a hook that answers with their own text so
// that no display is needed.

#include <string>

using PlatClipboardHook = bool (*)(std::string* pOut);

// True and the text, in Latin-1 as typed characters are, when the clipboard
// holds text; false otherwise. A hook answers in UTF-8 as the system does.
bool platClipboard_GetText(std::string* pOut);

// nullptr puts the real clipboard back.
void platClipboard_SetHook(PlatClipboardHook hook);
