#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>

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
