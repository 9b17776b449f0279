/*
 * Routes the replaced operator new forms through one malloc-based helper, which counts requests
 * while a flag tied to the counter object's lifetime is set.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
// Shared by all instances: constructing a second one restarts the first one's count, and
// destroying either stops both.
std::atomic<bool> armed { false };
std::atomic<int> allocations { 0 };

void* allocate (std::size_t size)
{
    if (armed.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);
    // malloc may answer null for 0 bytes, which would look like failure here, so 0 becomes 1.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

AllocationCounter::AllocationCounter()
{
    allocations = 0;
    armed = true;
}

AllocationCounter::~AllocationCounter()
{
    armed = false;
}

int AllocationCounter::count() const
{
    return allocations.load();
}

void* operator new (std::size_t size)
{
    return allocate (size);
}

void* operator new[] (std::size_t size)
{
    return allocate (size);
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // The helper's bad_alloc must not leave a noexcept function.
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}

void operator delete (void* p) noexcept
{
    // Pairs with the malloc in allocate; frees are not counted.
    std::free (p);
}

void operator delete[] (void* p) noexcept
{
    std::free (p);
}

void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}

void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}
