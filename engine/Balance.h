#pragma once

namespace quillon
{
// a and c of the balance law: at 0.5 the input passes as it is; towards 0 everything goes left,
// towards 1 everything goes right. For a mono input, (c, a) are the left and right gains.
struct BalanceGains
{
    float a, c;
};

inline BalanceGains balanceGains (float b) noexcept
{
    if (b <= 0.5f)
        return {2.0f * b, 1.0f};
    return {1.0f, 2.0f * (1.0f - b)};
}
} // namespace quillon
