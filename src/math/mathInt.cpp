/*
 * Divides integers rounding down, by correcting C++ division, which truncates toward zero.
 */
#include "math/mathInt.h"

#include "base/stdDebug.h"

int32_t mathInt_FloorDivide(int32_t numerator, int32_t divisor, int32_t* quotient, int32_t* remainder)
{
    if (!STD_ASSERT(divisor != 0)) {
        *quotient = 0;
        *remainder = 0;
        return 0;
    }
    // In 64 bits so that INT32_MIN / -1 cannot overflow.
    const int64_t n = numerator, d = divisor;
    int64_t q = n / d;
    int64_t r = n % d;
    // -7 / 3 truncates to -2, remainder -1; the signs differ, so it becomes -3, remainder 2.
    if (r != 0 && ((r < 0) != (d < 0))) {
        q -= 1;
        r += d;
    }
    *quotient = static_cast<int32_t>(q);
    *remainder = static_cast<int32_t>(r);
    return *quotient;
}
