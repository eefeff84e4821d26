#pragma once
// Item icons: their size in inventory cells and the places that take them.

#include <cstdint>

#include "Game/Services/cuiServices.h"

class UiIcon;

