#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__clang__)
// The targets' own per-sample loops (filling and checking buffers) stay out of the coverage
// feedback: they tell the fuzzer nothing, and their comparison hooks took most of each run's time.
    #define QUILLON_FUZZ_NO_COVERAGE __attribute__ ((no_sanitize ("coverage"), noinline))
#else
    #define QUILLON_FUZZ_NO_COVERAGE
#endif

// Whether every sample is within +-limit (NaN is not).
QUILLON_FUZZ_NO_COVERAGE static inline bool allWithin (const float* samples, int n, float limit)
{
    bool within = true;
    for (int i = 0; i < n; ++i)
        within = within && std::fabs (samples[i]) <= limit;
    return within;
}

// Whether two runs of samples hold the same bits.
QUILLON_FUZZ_NO_COVERAGE static inline bool sameSamples (const float* a, const float* b, int n)
{
    return n <= 0 || std::memcmp (a, b, static_cast<size_t> (n) * sizeof (float)) == 0;
}

// A broken invariant in a fuzz target: say which, then abort so that libFuzzer (or the corpus
// replay) keeps the input and fails.
#define QUILLON_FUZZ_CHECK(condition)                                                                    \
    do                                                                                                   \
    {                                                                                                    \
        if (!(condition))                                                                                \
        {                                                                                                \
            std::fprintf (stderr, "fuzz invariant broken: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                                \
        }                                                                                                \
    } while (false)
