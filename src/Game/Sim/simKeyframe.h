#pragma once
// The animation mixer's key-tag callback: turns the numbered events of an
// animated model into their effect on the thing the model belongs to.
#include <cstdint>

struct RenderKeyframeTrack;
struct RenderKeyframeMixer;
class GameThing;

// The event of a cast motion's frame at which the discipline takes effect.
constexpr uint32_t SIMKEYFRAME_EVENT_CAST = 6;
// The two end events the mixer raises itself.
constexpr uint32_t SIMKEYFRAME_EVENT_ENDTAG = 19;
constexpr uint32_t SIMKEYFRAME_EVENT_FIDGET = 20;

// Foley modes of footsteps: 28 + the floor material's surface sound.
constexpr uint32_t SIMKEYFRAME_FOLEY_WALK = 28;
constexpr uint32_t SIMKEYFRAME_FOLEY_WALK_WOOD = 35;

int simKeyframe_Startup();
// Takes the callback back from the mixer: a start after it installs it again.
void simKeyframe_Shutdown();
void simKeyframe_OnEvent(RenderKeyframeTrack* pTrack, RenderKeyframeMixer* pMixer, uint32_t event);
// The footstep foley mode for the floor the thing stands on.
uint32_t simKeyframe_FootstepMode(const GameThing* pThing);

extern int simKeyframe_bStartup;
