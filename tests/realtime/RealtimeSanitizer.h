#pragma once

// The RealtimeSanitizer runtime's interface (LLVM's libclang_rt.rtsan), declared here because GCC
// has no header for it. Between enter and exit the calling thread is a real-time thread: the first
// malloc, free, lock, sleep, file or socket call that any code makes there stops the process with the
// call's stack (LLVM 19's runtime always stops; it has no options and no suppressions).
//
// Include in exactly one source file of a host: it also defines the host's pthread_mutex_lock and
// pthread_mutex_unlock, in front of the runtime's (which are weak), so that a host can let through,
// and count, the locks taken directly by a few named JUCE functions: JUCE 7's format wrappers lock the
// processor's callback lock around every block, and its parameter listeners lock their list when a
// bound controller notifies the host. Every other call is reported as the runtime reports it.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <pthread.h>
#include <string>

extern "C"
{
    void __rtsan_init();
    void __rtsan_realtime_enter();
    void __rtsan_realtime_exit();
    void __rtsan_off();
    void __rtsan_on();
    int ___interceptor_pthread_mutex_lock (pthread_mutex_t*);
    int ___interceptor_pthread_mutex_unlock (pthread_mutex_t*);
}

namespace quillon::realtime
{
inline thread_local bool inRealtimeSection = false;

// Marks the calling thread as real-time for its lifetime.
struct ScopedRealtime
{
    ScopedRealtime()
    {
        inRealtimeSection = true;
        __rtsan_realtime_enter();
    }
    ~ScopedRealtime()
    {
        __rtsan_realtime_exit();
        inRealtimeSection = false;
    }
    ScopedRealtime (const ScopedRealtime&) = delete;
    ScopedRealtime& operator= (const ScopedRealtime&) = delete;
};

struct CodeRange
{
    uintptr_t begin = 0, end = 0;
    bool contains (uintptr_t address) const { return address >= begin && address < end; }
};

// Functions whose own lock calls in real-time sections are let through (JUCE's CriticalSection::enter is a tail call, so the
// caller of pthread_mutex_lock is the function that holds the ScopedLock), with the matching unlocks.
struct ToleratedFunction
{
    const char* name = nullptr;
    CodeRange code;
    std::atomic<long> locks{0};
};
inline ToleratedFunction tolerated[8];
inline int numTolerated = 0;

// Finds a function's code in a loaded ELF file from its symbol table (nm), given the address the
// file was loaded at. Called before any real-time section (it starts a process).
inline CodeRange findFunction (const std::string& file, uintptr_t base, const char* name)
{
    CodeRange range;
    const std::string command = "nm -C -S --defined-only '" + file + "'";
    if (FILE* nm = popen (command.c_str(), "r"))
    {
        char line[4096];
        const size_t length = std::strlen (name);
        while (std::fgets (line, sizeof (line), nm) != nullptr)
        {
            unsigned long long address = 0, size = 0;
            char type = 0;
            int consumed = 0;
            if (std::sscanf (line, "%llx %llx %c %n", &address, &size, &type, &consumed) == 3 &&
                std::strncmp (line + consumed, name, length) == 0 &&
                (line[consumed + static_cast<int> (length)] == '\n' || line[consumed + static_cast<int> (length)] == 0))
            {
                range.begin = base + address;
                range.end = range.begin + size;
            }
        }
        pclose (nm);
    }
    return range;
}

// Lets the locks of the named function, in the module that holds `anySymbolOfTheModule`, through.
// Returns false when the function is not there (the check would then prove nothing).
inline bool tolerateLocksIn (const void* anySymbolOfTheModule, const char* function)
{
    Dl_info info{};
    if (numTolerated == 8 || dladdr (anySymbolOfTheModule, &info) == 0 || info.dli_fname == nullptr)
        return false;
    std::string file = info.dli_fname;
    if (file.find ('/') == std::string::npos)
        file = "/proc/self/exe";
    auto& entry = tolerated[numTolerated];
    entry.name = function;
    entry.code = findFunction (file, reinterpret_cast<uintptr_t> (info.dli_fbase), function);
    if (entry.code.begin == 0)
        return false;
    ++numTolerated;
    return true;
}

inline ToleratedFunction* toleratedCaller (const void* returnAddress)
{
    const auto address = reinterpret_cast<uintptr_t> (returnAddress);
    for (int i = 0; i < numTolerated; ++i)
        if (tolerated[i].code.contains (address))
            return &tolerated[i];
    return nullptr;
}

inline void printToleratedLocks()
{
    for (int i = 0; i < numTolerated; ++i)
        std::printf ("let through, inside JUCE: %ld locks by %s\n", tolerated[i].locks.load(), tolerated[i].name);
}
} // namespace quillon::realtime

namespace quillon::realtime
{
// The mutexes this thread holds through a let-through lock: their unlock is let through too (it may
// come from elsewhere, since JUCE releases them in tail calls).
inline thread_local pthread_mutex_t* heldLetThrough[16];
inline thread_local int numHeldLetThrough = 0;
} // namespace quillon::realtime

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using namespace quillon::realtime;
    auto* function = inRealtimeSection ? toleratedCaller (__builtin_return_address (0)) : nullptr;
    if (function != nullptr && numHeldLetThrough < 16)
    {
        function->locks.fetch_add (1, std::memory_order_relaxed);
        heldLetThrough[numHeldLetThrough++] = mutex;
        __rtsan_off();
        const int result = ___interceptor_pthread_mutex_lock (mutex);
        __rtsan_on();
        return result;
    }
    return ___interceptor_pthread_mutex_lock (mutex);
}

extern "C" int pthread_mutex_unlock (pthread_mutex_t* mutex)
{
    using namespace quillon::realtime;
    for (int i = numHeldLetThrough - 1; i >= 0; --i)
    {
        if (heldLetThrough[i] != mutex)
            continue;
        heldLetThrough[i] = heldLetThrough[--numHeldLetThrough];
        __rtsan_off();
        const int result = ___interceptor_pthread_mutex_unlock (mutex);
        __rtsan_on();
        return result;
    }
    return ___interceptor_pthread_mutex_unlock (mutex);
}
