#pragma once
// Lip-sync: a sound's track of mouth shapes (a "KLP" file beside the sound,
// one shape per 1/30 second) and the per-frame turn of an actor's mouth bone
// while it speaks the sound, blended between the two shapes around the
// sound's play position with the shapes of the actor's motion set.

#include <cstdint>

struct GameSound;
class GameActor;

constexpr uint32_t LIPSYNC_MAXFRAMES = 5000;
constexpr float LIPSYNC_FRAMERATE = 30.0f;

// Reads the sound's lip-sync file; the sound's flag 0x4 tells whether it has one.
void gameLipsync_Load(GameSound* pSound);
// Moves the mouth of a speaking actor (its model and its motion set; a
// player's head as well).
void gameLipsync_Update(GameActor* pActor);
// The two mouth shapes and the blend between them for a mixer handle's
// sound at its play position; -1.0 when the handle has no channel or the
// sound no lip-sync track.
float gameLipsync_GetShapes(uint32_t handle, uint32_t* pShape1, uint32_t* pShape2);
