#pragma once
// The frame-rate readout: while it is on, a line with the frames per second
// and the world drawing's counts goes to the message box once a second.

#include <cstdint>

extern uint32_t cuiFps_bShow;

// Once a frame from the game screens' update.
void cuiFps_Update();
// Starts counting afresh (the readout keeps its switch).
void cuiFps_Reset();
// Switches the readout; the count starts afresh when it comes on.
void cuiFps_Show(uint32_t bShow);
