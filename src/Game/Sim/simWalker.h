#pragma once
#include <vector>

#include "math/mathVector.h"

// Things that move by their move type, once a frame: walkers walk straight or
// along a route and get round what blocks them, track movers glide to a frame
// or swing about a pivot, physics things fall, spin and hit.
//
// The steps themselves are members of GameThing (WalkToward, SendToPos,
// StopWalk, PauseWalk, UpdateWalk, Detour, SideStep, UpdateTrack, MoveToFrame,
// RotatePivot, UpdatePhysics, MovePhysics), declared in Gamelib/gameThing.h
// beside the move records they keep and defined in simWalker.cpp: the thing
// layer lies below the simulation and includes nothing of it. The module
// keeps no state of its own beyond the things' move records, so it has no
// start or shutdown.

class GameThing;
struct GamePathNode;

// The per-frame step of a thing by its move type, over the given seconds of
// game time: a walker's walk, a track mover's glide or swing, a physics
// thing's fall; other move types do not move. A walking actor or player
// stopped by an actor or player it cannot pass (nor side-step) has its AI
// state told (AIState::OnPathBlocked), unless the game is a network client,
// whose host decides how its walkers get round.
void simWalker_Update(GameThing* pThing, float seconds);

// The way round what blocks a walker standing on path node pNode (the floor
// about it planned as a grid of cells, the things there blocking cells): the
// corners of a way from where it stands to the goal, the goal among them only
// when bKeepGoal. False when there is none, or when the straight way to a
// goal left out is clear already. The cells are judged as the search reaches
// them; bWholeGrid judges every cell first, which finds the same way (a check
// for the tests).
bool simWalker_PlanWayRound(GameThing* pWalker, GamePathNode* pNode, const Vector3& goal, bool bKeepGoal,
                            std::vector<Vector3>* pCorners, bool bWholeGrid = false);
