#pragma once

#include <benchmark/benchmark.h>

#include <ctime>

// The figures users read: ns_per_frame, the CPU time per stereo frame in plain nanoseconds, and
// xrt, the realtime factor (seconds of audio processed per second of CPU time at the sample rate).
// Google Benchmark's rate counters would print these with a unit of seconds or "/s" attached, so
// the benchmark loop is timed here on the thread's CPU clock, the clock behind Google Benchmark's
// own CPU column.
class FrameTimer
{
public:
    FrameTimer() noexcept : start (now()) {}

    // Call after the benchmark loop.
    void setCounters (benchmark::State& state, int framesPerIteration, double sampleRate = 48000.0) const
    {
        const double seconds = now() - start;
        const double frames = static_cast<double> (state.iterations()) * framesPerIteration;
        if (frames <= 0.0 || seconds <= 0.0)
            return;
        state.counters["ns_per_frame"] = benchmark::Counter (seconds * 1.0e9 / frames);
        state.counters["xrt"] = benchmark::Counter (frames / sampleRate / seconds);
    }

private:
    static double now() noexcept
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double> (t.tv_sec) + static_cast<double> (t.tv_nsec) * 1.0e-9;
    }

    double start;
};

// us_per_paint: CPU time per paint in microseconds.
inline void setPaintCounters (benchmark::State& state)
{
    state.counters["us_per_paint"] = benchmark::Counter (static_cast<double> (state.iterations()) * 1.0e-6,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
