#pragma once
// The frame-rate and network readouts: while one is on, its line (the frames
// per second and the world drawing's counts; the network's traffic) goes to
// the message box once a second.

#include <cstdint>

#include "Game/Services/cuiServices.h"

extern uint32_t cuiFps_bShow;
extern uint32_t cuiNet_bShow;

// Once a frame from the game screens' update.
void cuiFps_Update();
// Starts counting afresh (the readout keeps its switch).
void cuiFps_Reset();
// Switches the readout; the count starts afresh when it comes on.
void cuiFps_Show(uint32_t bShow);
