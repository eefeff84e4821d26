#pragma once
// Turning the world camera while the mouse is pushed against an edge of the
// screen: the top and bottom strips pitch it (when the MousePitch option is
// on), the left and right strips turn it.

#include "Game/Services/cuiServices.h"

struct CuiEdgeStrip {
    int x, y, width, height;  // UI units, edges inclusive
};

enum : int {
    CUIEDGESCROLL_HIGHY = 0,
    CUIEDGESCROLL_LOWY = 1,
    CUIEDGESCROLL_HIGHX = 2,
    CUIEDGESCROLL_LOWX = 3,
};

extern CuiEdgeStrip cuiEdgeScroll_aStrips[4];
// The cursor lay in a strip this frame: the camera does not settle back.
extern int cuiEdgeScroll_bActive;

void cuiEdgeScroll_Startup();
void cuiEdgeScroll_Shutdown();
