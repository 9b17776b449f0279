#pragma once

// Counts heap allocations made by any thread while an instance is alive (the global operator new
// and delete are replaced in AllocationCounter.cpp). Arm it only around the code under test.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    int count() const;
};
