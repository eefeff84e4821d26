#include "Game/Main/mainSave.h"

uint32_t mainSave_bRestoring = 0;
uint32_t mainSave_bLoadingLocation = 0;
