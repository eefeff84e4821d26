#include "Game/UI/cuiStatusBar.h"

CuiStatusBar* pStatusBar = nullptr;

void CuiStatusBar::CloseAll()
{
}
