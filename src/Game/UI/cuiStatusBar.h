#pragma once
// The status bar during play.

#include <cstdint>

class UiTextBox;

class CuiStatusBar {
public:
    // Closes every bar menu, its description boxes and the panes the bar opened.
    void CloseAll();
};

// The one status bar, or null before the interface makes it.
extern CuiStatusBar* pStatusBar;

// The game-message text box, or null before the status bar makes it.
extern UiTextBox* cuiStatusBar_pOutput;
