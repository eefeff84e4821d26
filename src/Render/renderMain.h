#pragma once
// The front door of the renderer: driver binding, frame end, assertion handler.

#include <cstdint>

void renderMain_Assert(const char* expression, const char* file, int line);

extern uint32_t renderMain_bInAssert;
