#pragma once

#include <atomic>
#include <cmath>

// First-order tone filters of the echo path. Each glides its coefficient towards a target (0.5 % of
// the remaining distance per sample) so that turning a tone control never clicks, and flushes
// outputs below 1e-5 to exactly zero so that a decaying echo ends in true silence.
namespace quillon::filterdetail
{
constexpr float flushLevel = 0.00001f;

inline float smoothCoefficient (float coefficient, float target) noexcept
{
    const float difference = target - coefficient;
    if (std::fabs (coefficient - target) > 1.0e-6f)
        return static_cast<float> (static_cast<double> (coefficient) + static_cast<double> (difference) * 0.005);
    return target;
}

// e^(-2 pi f), with f limited to 0..1, evaluated in float as the filters expect.
inline float coefficientForFrequency (float f) noexcept
{
    const float limited = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    return expf (-6.2831855f * limited);
}
} // namespace quillon::filterdetail

// High-cut filter: y = (1 - c) x + c y[n-1].
struct OnePoleLowPass
{
    float state = 0.0f;
    std::atomic<float> targetCoefficient { 0.1f };
    float coefficient = 0.1f;

    float process (float x) noexcept
    {
        coefficient = quillon::filterdetail::smoothCoefficient (coefficient, targetCoefficient.load (std::memory_order_relaxed));
        return run (x, coefficient);
    }

    // One sample at a fixed coefficient (the coefficient step already taken).
    float run (float x, float c) noexcept
    {
        const float y = (1.0f - c) * x + c * state;
        state = std::fabs (y) < quillon::filterdetail::flushLevel ? 0.0f : y;
        return state;
    }
};

// Low-cut filter: y = (x - x[n-1] + y[n-1]) c.
struct OnePoleHighPass
{
    float previousInput = 0.0f;
    float previousOutput = 0.0f;
    std::atomic<float> targetCoefficient { 0.9f };
    float coefficient = 0.9f;

    float process (float x) noexcept
    {
        coefficient = quillon::filterdetail::smoothCoefficient (coefficient, targetCoefficient.load (std::memory_order_relaxed));
        return run (x, coefficient);
    }

    float run (float x, float c) noexcept
    {
        const float y = (x - previousInput + previousOutput) * c;
        previousInput = x;
        previousOutput = std::fabs (y) < quillon::filterdetail::flushLevel ? 0.0f : y;
        return previousOutput;
    }
};
