#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

// The figures users read: ns_per_frame, the CPU time per stereo frame in plain nanoseconds, and
// xrt, the realtime factor (seconds of audio processed per second of CPU time at the sample rate),
// each also for the fastest tenth of the run (_best).
// Google Benchmark's rate counters would print these with a unit of seconds or "/s" attached, so
// the time is taken here on the thread's CPU clock, the clock behind Google Benchmark's own CPU
// column.
inline double threadCpuSeconds() noexcept
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) + static_cast<double> (t.tv_nsec) * 1.0e-9;
}

// The counters of a run: ns_per_frame and xrt over the whole run, and ns_per_frame_best and xrt_best
// for its fastest tenth (bestSeconds per frame; 0 when not measured). On a shared machine the
// whole-run figures include whatever other processes take from the core (the thread's CPU clock
// keeps running while a virtual machine's core is lent to its neighbours); the fastest tenth is
// the code's own cost as nearly as a run can tell.
inline void setFrameCounters (benchmark::State& state, double frames, double seconds, double sampleRate = 48000.0,
                              double bestSecondsPerFrame = 0.0)
{
    if (frames <= 0.0 || seconds <= 0.0)
        return;
    state.counters["ns_per_frame"] = benchmark::Counter (seconds * 1.0e9 / frames);
    state.counters["xrt"] = benchmark::Counter (frames / sampleRate / seconds);
    if (bestSecondsPerFrame > 0.0)
    {
        state.counters["ns_per_frame_best"] = benchmark::Counter (bestSecondsPerFrame * 1.0e9);
        state.counters["xrt_best"] = benchmark::Counter (1.0 / (bestSecondsPerFrame * sampleRate));
    }
}

// Times a whole benchmark loop in ten laps: construct before the loop, call lap() once per
// iteration, setCounters after the loop.
class FrameTimer
{
public:
    explicit FrameTimer (const benchmark::State& state) noexcept
        : lapIterations (std::max<benchmark::IterationCount> (1, state.max_iterations / laps)),
          start (threadCpuSeconds()), lapStart (start)
    {
    }

    void lap() noexcept
    {
        if (++inLap < lapIterations)
            return;
        const double now = threadCpuSeconds();
        const double perIteration = (now - lapStart) / static_cast<double> (lapIterations);
        if (best == 0.0 || perIteration < best)
            best = perIteration;
        lapStart = now;
        inLap = 0;
    }

    void setCounters (benchmark::State& state, int framesPerIteration, double sampleRate = 48000.0) const
    {
        const double frames = static_cast<double> (state.iterations()) * framesPerIteration;
        setFrameCounters (state, frames, threadCpuSeconds() - start, sampleRate, best / framesPerIteration);
    }

private:
    static constexpr int laps = 10;
    const benchmark::IterationCount lapIterations;
    benchmark::IterationCount inLap = 0;
    double start, lapStart;
    double best = 0.0;  // CPU seconds per iteration of the fastest lap
};

// us_per_paint: CPU time per paint in plain microseconds, on the thread's CPU clock from `start`.
inline void setPaintCounters (benchmark::State& state, double start)
{
    if (state.iterations() > 0)
        state.counters["us_per_paint"] =
            benchmark::Counter ((threadCpuSeconds() - start) * 1.0e6 / static_cast<double> (state.iterations()));
}
