#pragma once
// Timed animations: one float or three floats of a thing (its dynamic
// light's intensity or colour) moving linearly to a target on game time.
#include <cstddef>
#include <cstdint>

class GameThing;

constexpr uint32_t SIMANIMATE_MAX = 128;
constexpr uint32_t SIMANIMATE_KIND_FLOAT = 1;
constexpr uint32_t SIMANIMATE_KIND_VECTOR = 2;

struct SimAnimation {
    uint32_t id;  // 0: free; else the serial number given at the start
    uint32_t kind;
    GameThing* pMaster;
    uint32_t endTime;  // game time, ms
    float* pData;
    float rate[3];  // change per ms
    float endValue[3];
};

int simAnimate_Startup();
void simAnimate_Shutdown();
void simAnimate_Open();
void simAnimate_Close();
void simAnimate_Update();
void simAnimate_CancelThing(GameThing* pThing);
// Frees every record whose value lies in [pBegin, pBegin + size): the
// memory holding the values is about to go.
void simAnimate_CancelData(const void* pBegin, size_t size);
uint32_t simAnimate_AnimateFloat(GameThing* pMasterThing, float* pData, float endValue, int32_t duration);
uint32_t simAnimate_AnimateVector(GameThing* pMasterThing, float* pData, const float* pEndValues, int32_t duration);

extern int simAnimate_bStartup;
extern int simAnimate_bOpen;
extern SimAnimation simAnimate_aAnimations[SIMANIMATE_MAX];
extern int32_t simAnimate_highest;
extern uint32_t simAnimate_counter;
