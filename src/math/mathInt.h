#pragma once
// Integer helpers.

#include <cstdint>

// Quotient rounded toward minus infinity and remainder in [0, d) for d > 0
// (in (d, 0] for d < 0); both written out, the quotient returned. A divisor
// of 0 asserts and gives 0 and 0.
int32_t mathInt_FloorDivide(int32_t numerator, int32_t divisor, int32_t* quotient, int32_t* remainder);
