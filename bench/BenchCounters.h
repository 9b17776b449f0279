#pragma once

#include <benchmark/benchmark.h>

#include <ctime>

// The figures users read: ns_per_frame, the CPU time per stereo frame in plain nanoseconds, and
// xrt, the realtime factor (seconds of audio processed per second of CPU time at the sample rate).
// Google Benchmark's rate counters would print these with a unit of seconds or "/s" attached, so
// the time is taken here on the thread's CPU clock, the clock behind Google Benchmark's own CPU
// column.
inline double threadCpuSeconds() noexcept
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) + static_cast<double> (t.tv_nsec) * 1.0e-9;
}

inline void setFrameCounters (benchmark::State& state, double frames, double seconds, double sampleRate = 48000.0)
{
    if (frames <= 0.0 || seconds <= 0.0)
        return;
    state.counters["ns_per_frame"] = benchmark::Counter (seconds * 1.0e9 / frames);
    state.counters["xrt"] = benchmark::Counter (frames / sampleRate / seconds);
}

// Times a whole benchmark loop: construct before the loop, call setCounters after it.
class FrameTimer
{
public:
    FrameTimer() noexcept : start (threadCpuSeconds()) {}

    void setCounters (benchmark::State& state, int framesPerIteration, double sampleRate = 48000.0) const
    {
        const double frames = static_cast<double> (state.iterations()) * framesPerIteration;
        setFrameCounters (state, frames, threadCpuSeconds() - start, sampleRate);
    }

private:
    double start;
};

// us_per_paint: CPU time per paint in microseconds.
inline void setPaintCounters (benchmark::State& state)
{
    state.counters["us_per_paint"] = benchmark::Counter (static_cast<double> (state.iterations()) * 1.0e-6,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
