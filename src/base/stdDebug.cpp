#include "base/stdDebug.h"

uint32_t stdDebug_nAssertions = 0;
