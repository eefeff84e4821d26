#pragma once
// The network messages' traffic figures. Until messages travel, nothing is
// counted: every figure is 0.

#include <cstdint>

// Bytes sent and received per second since the last call, and the bytes
// waiting to be sent; the transport's result (0: no session).
int netMessage_GetBandwidth(float* pOutPerSecond, float* pInPerSecond, uint32_t* pQueued);
