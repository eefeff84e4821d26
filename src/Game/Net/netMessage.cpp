#include "Game/Net/netMessage.h"

int netMessage_GetBandwidth(float* pOutPerSecond, float* pInPerSecond, uint32_t* pQueued)
{
    if (pOutPerSecond) *pOutPerSecond = 0.0f;
    if (pInPerSecond) *pInPerSecond = 0.0f;
    if (pQueued) *pQueued = 0;
    return 0;
}
