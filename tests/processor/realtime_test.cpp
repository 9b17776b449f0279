// processBlock allocates nothing and takes no lock, on every path. Heap allocations are counted by
// a replaced global operator new and by wrapping the C allocator (the linker's --wrap, so that JUCE's
// code in the shared library is counted too); mutex locks by wrapping pthread_mutex_lock. Counting is
// armed only around processBlock.

#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <pthread.h>

// The replaced operator new takes its memory from malloc and the replaced operator delete returns it
// with free; GCC cannot see that pairing once delete is inlined, and warns.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace
{
// Process-wide, so whatever any thread requests while this is true is counted. Relaxed ordering is
// enough: the tests read the totals on the thread that made the calls being measured.
std::atomic<bool> armed{false};
std::atomic<long> allocations{0};
std::atomic<long> locks{0};

// Runs inside the allocator itself, so it must not allocate or lock; it only touches atomics.
void count()
{
    if (armed.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

extern "C"
{
    // With --wrap, the linker sends calls to malloc to __wrap_malloc and resolves __real_malloc to
    // the real function. The wrappers must call the __real_ names, or they would call themselves
    // forever.
    void* __real_malloc (size_t);
    void* __real_calloc (size_t, size_t);
    void* __real_realloc (void*, size_t);
    void* __real_aligned_alloc (size_t, size_t);
    int __real_posix_memalign (void**, size_t, size_t);
    int __real_pthread_mutex_lock (pthread_mutex_t*);

    void* __wrap_malloc (size_t n)
    {
        count();
        return __real_malloc (n);
    }
    void* __wrap_calloc (size_t n, size_t size)
    {
        count();
        return __real_calloc (n, size);
    }
    // Counts every call, even one that shrinks the block or leaves it in place.
    void* __wrap_realloc (void* p, size_t n)
    {
        count();
        return __real_realloc (p, n);
    }
    void* __wrap_aligned_alloc (size_t alignment, size_t n)
    {
        count();
        return __real_aligned_alloc (alignment, n);
    }
    int __wrap_posix_memalign (void** p, size_t alignment, size_t n)
    {
        count();
        return __real_posix_memalign (p, alignment, n);
    }
    // The request is counted before the mutex is taken, so an uncontended lock counts as much as
    // one that waits.
    int __wrap_pthread_mutex_lock (pthread_mutex_t* m)
    {
        if (armed.load (std::memory_order_relaxed))
            locks.fetch_add (1, std::memory_order_relaxed);
        return __real_pthread_mutex_lock (m);
    }
}

// A single new may count twice, here and again in __wrap_malloc, so the totals are good for
// telling zero from non-zero, not for exact numbers. A size of 0 asks for 1 byte, because malloc
// (0) may return null, which would be mistaken for failure here.
void* operator new (size_t n)
{
    count();
    if (void* p = std::malloc (n > 0 ? n : 1))
        return p;
    throw std::bad_alloc();
}
// Does not call count() itself, since the operator it forwards to does.
void* operator new[] (size_t n)
{
    return operator new (n);
}
void* operator new (size_t n, const std::nothrow_t&) noexcept
{
    count();
    return std::malloc (n > 0 ? n : 1);
}
void* operator new[] (size_t n, const std::nothrow_t&) noexcept
{
    count();
    return std::malloc (n > 0 ? n : 1);
}
// posix_memalign reports failure through its return value, not through the pointer. Its memory is
// released with free, so the aligned deletes below need no special handling.
void* operator new (size_t n, std::align_val_t alignment)
{
    count();
    void* p = nullptr;
    if (posix_memalign (&p, static_cast<size_t> (alignment), n > 0 ? n : 1) != 0)
        throw std::bad_alloc();
    return p;
}
void* operator new[] (size_t n, std::align_val_t alignment)
{
    return operator new (n, alignment);
}
void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
void operator delete (void* p, size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, size_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, size_t, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, size_t, std::align_val_t) noexcept
{
    std::free (p);
}

using namespace testing_support;

namespace
{
struct Counts
{
    long allocations, locks;
};

// The counters are reset before arming and read after disarming, so only the processBlock call
// falls in the counted span. Anything the caller builds for it beforehand may allocate.
Counts processCounted (VovadarIzadAudioProcessor& p, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    allocations = 0;
    locks = 0;
    armed = true;
    p.processBlock (buffer, midi);
    armed = false;
    return {allocations.load(), locks.load()};
}

// Controller numbers cycle through 20, 21 and 22 on channels 1 to 8. For i = 4 the event is
// channel 5, controller 21, value 40, at sample 4.
juce::MidiBuffer controllerMessages()
{
    juce::MidiBuffer midi;
    for (int i = 0; i < 8; ++i)
        midi.addEvent (juce::MidiMessage::controllerEvent (1 + i, 20 + i % 3, 10 * i), i);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 9);
    return midi;
}
} // namespace

// Proves that the hooks are linked in and counting; without it, the zeros expected by the other
// tests could come from counters that never move.
TEST (RealTime, CountersSeeAllocationsAndLocks)
{
    armed = true;
    allocations = 0;
    locks = 0;
    // Two allocations at least: the vector object and its storage for 100 floats.
    auto* block = new std::vector<float> (100);
    juce::CriticalSection section;
    section.enter();
    section.exit();
    armed = false;
    delete block;
    EXPECT_GE (allocations.load(), 2);
    EXPECT_GE (locks.load(), 1);
}

TEST (RealTime, ProcessBlockNeitherAllocatesNorLocks)
{
    struct Case
    {
        const char* name;
        int ins, outs, channels, samples;
        bool sync, ramp;
    };
    // Blocks both longer (20000) and shorter (0 and 1) than the 512 given to makeProcessor are
    // included, as is a buffer with more channels than the outputs.
    const Case cases[] = {
        {"stereo at rest", 2, 2, 2, 512, false, false},
        {"stereo ramping", 2, 2, 2, 512, false, true},
        {"mono in", 1, 2, 2, 512, false, true},
        {"mono", 1, 1, 1, 512, false, true},
        {"sync", 2, 2, 2, 512, true, true},
        {"long block", 2, 2, 2, 20000, true, true},
        {"empty block", 2, 2, 2, 0, true, false},
        {"extra channels", 2, 2, 4, 256, false, true},
        {"one sample", 1, 2, 2, 1, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto p = makeProcessor (c.ins, c.outs, 48000.0, 512);
        FixedPlayHead head;
        head.set (133.0, 7, 8);
        if (c.sync)
        {
            p->setPlayHead (&head);
            p->setParameter (2, 1.0f);
        }
        juce::AudioBuffer<float> buffer (c.channels, c.samples);
        juce::MidiBuffer midi;
        midi.ensureSize (64);
        for (int block = 0; block < 20; ++block)
        {
            for (int ch = 0; ch < c.channels; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.3f, c.samples);
            if (c.ramp)
            {
                // Values alternate with the block's parity, 0.8 then 0.2 for parameter 3, so every
                // block starts with parameters that have just changed.
                p->setParameter (3, block % 2 ? 0.2f : 0.8f);
                p->setParameter (8, block % 2 ? 0.85f : 0.95f);
                p->setParameter (0, block % 2 ? 0.3f : 0.6f);
            }
            const auto counts = processCounted (*p, buffer, midi);
            ASSERT_EQ (counts.allocations, 0) << "block " << block;
            ASSERT_EQ (counts.locks, 0) << "block " << block;
        }
        // head is declared after p and so is destroyed first; the processor must not keep a
        // pointer to it.
        p->setPlayHead (nullptr);
    }
}

// MIDI that changes no parameter (filtered controllers, other messages) takes neither allocation
// nor lock.
TEST (RealTime, MidiWithoutHostNotificationNeitherAllocatesNorLocks)
{
    auto p = makeProcessor (2, 2);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    for (int block = 0; block < 10; ++block)
    {
        auto midi = controllerMessages();
        p->midiChannel = 16; // the controllers above are on channels 1 to 8: all filtered out
        const auto counts = processCounted (*p, buffer, midi);
        EXPECT_EQ (counts.allocations, 0);
        EXPECT_EQ (counts.locks, 0);
    }
}

// Bound and learned controllers tell the host through JUCE's parameter listeners, which guard their
// listener list with a lock of their own: nothing is allocated, and the only locks are those, one per
// notification.
TEST (RealTime, MidiBindingsAndLearningAllocateNothing)
{
    auto p = makeProcessor (2, 2);
    HostRecorder host;
    // Reserved up front because notifications arrive while counting is armed, and growth of this
    // list would be counted as an allocation of processBlock.
    host.calls.reserve (10000);
    p->addListener (&host);
    // 20, 21 and 22 are the controller numbers that controllerMessages sends.
    p->ccForParam[3] = 20;
    p->ccForParam[8] = 21;
    p->ccForParam[2] = 22;
    p->midiLearnOn = true;
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    for (int block = 0; block < 10; ++block)
    {
        // Steps through parameters 0 to 8, then returns to 0 on the tenth block.
        p->learnParam = block % 9;
        auto midi = controllerMessages();
        const auto before = host.calls.size();
        const auto counts = processCounted (*p, buffer, midi);
        EXPECT_EQ (counts.allocations, 0);
        // Shows that the MIDI really reached the host, so the zero above was not measured on an
        // idle path. The growth of the list is also the lock allowance: three notifications permit
        // at most three locks.
        EXPECT_GT (host.calls.size(), before);
        EXPECT_LE (counts.locks, static_cast<long> (host.calls.size() - before));
    }
    p->removeListener (&host);
}
