#pragma once

#include <benchmark/benchmark.h>

// ns_per_frame: wall time per stereo frame; xrt: seconds of audio processed per second at 48 kHz.
inline void setFrameCounters (benchmark::State& state, int framesPerIteration, double sampleRate = 48000.0)
{
    const double frames = static_cast<double> (state.iterations()) * framesPerIteration;
    state.counters["ns_per_frame"] = benchmark::Counter (frames * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["xrt"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
}

// us_per_paint: CPU time per paint in microseconds.
inline void setPaintCounters (benchmark::State& state)
{
    state.counters["us_per_paint"] = benchmark::Counter (static_cast<double> (state.iterations()) * 1.0e-6,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
