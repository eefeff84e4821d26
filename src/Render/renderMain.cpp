#include "Render/renderMain.h"

#include "base/stdDebug.h"

uint32_t renderMain_bInAssert = 0;

// The arguments are deliberately unused: a failed assertion only gives the
// display back (once the driver is bound) and lets the game go on.
void renderMain_Assert(const char* expression, const char* file, int line)
{
    (void)expression;
    (void)file;
    (void)line;
    ++stdDebug_nAssertions;
    if (renderMain_bInAssert) return;
    renderMain_bInAssert = 1;
    renderMain_bInAssert = 0;
}
