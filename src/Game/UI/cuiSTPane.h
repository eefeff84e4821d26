#pragma once
// What the storyteller's panes share: each shows the storyteller bar and
// checks its box there when it opens, unchecks it when it closes, and
// prints its messages to the status bar's message box.

#include <cstdint>

class GameActor;
class GameThing;
class UiMenu;

using CuiSTPaneCallback = void (*)(UiMenu*);

// Loads a pane's layout with its open and close callbacks and the panes'
// key handler; null (reported) when the layout cannot be read.
UiMenu* cuiSTPane_Load(const char* pLayout, CuiSTPaneCallback pfnOpen, CuiSTPaneCallback pfnClose);
// Closes the pane without its close callback, deletes it and clears the pointer.
void cuiSTPane_Release(UiMenu** ppMenu);
// Opens a loaded pane that is closed, closes one that is open.
void cuiSTPane_Toggle(UiMenu* pMenu);

// Opening: the storyteller bar is shown and open, the pane's box checked
// and the world view fitted. Closing: the box unchecked, the view fitted.
void cuiSTPane_Opened(const char* pCheckName);
void cuiSTPane_Closed(const char* pCheckName);
// The localized text of a key, with "%s" (when the text has one) filled by
// the argument, added to the status bar's message box.
void cuiSTPane_Message(const char* pKey, const char* pArgument = nullptr);
// The focus when it is an actor or player, else null.
GameActor* cuiSTPane_FocusActor();
// The actor a GUID names, when it is an actor or player that is not gone.
GameActor* cuiSTPane_Actor(uint32_t guid);
