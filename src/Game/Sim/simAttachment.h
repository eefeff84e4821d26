#pragma once
// Things carried by other things: each follows a bone of its carrier's
// model (or the carrier's origin) with a fixed relative matrix.
#include <cstdint>

#include "math/mathMatrix.h"

class GameThing;

constexpr uint32_t SIMATTACH_DESTROY = 0x1;       // detaching destroys the thing
constexpr uint32_t SIMATTACH_KEEPMATRIX = 0x1000; // the thing is not first moved onto the bone
constexpr uint32_t SIMATTACH_KEEPROTATION = 0x2000;
constexpr uint32_t SIMATTACH_NOOFFSET = 0x4000;
constexpr uint32_t SIMATTACH_NOANGLES = 0x8000;

struct SimAttachment {
    SimAttachment* pNext;  // newest first
    GameThing* pThing;
    uint32_t attachFlags;
    int32_t node;  // the carrier model's bone, -1 for its origin
    Matrix34 relative;
};

// Places the thing from its record, then what it carries, down the tree.
void simAttachment_PlaceAttached(GameThing* pThing, SimAttachment* pRecord);
// Takes the thing off its carrier's list without destroying it (the thing is
// being deleted); nothing when it has no carrier.
void simAttachment_Unlink(GameThing* pThing);
