#include "Game/UI/cuiStatusBar.h"

CuiStatusBar* pStatusBar = nullptr;
UiTextBox* cuiStatusBar_pOutput = nullptr;

void CuiStatusBar::CloseAll()
{
}
