// The Linux modules carry libstdc++ inside them. Built on glibc 2.36, its std::random_device asks
// glibc for arc4random, which older glibcs (Ubuntu 22.04 has 2.35) do not have, and a module that
// needs it does not load there. The modules answer that call themselves, as glibc does, from the
// kernel's random source (getrandom, glibc 2.25); nothing of this is exported.

#include <cerrno>
#include <cstdint>
#include <sys/random.h>

extern "C" __attribute__ ((visibility ("hidden"))) std::uint32_t arc4random (void)
{
    std::uint32_t value = 0;
    auto* bytes = reinterpret_cast<unsigned char*> (&value);
    std::size_t filled = 0;
    while (filled < sizeof value)
    {
        const auto got = getrandom (bytes + filled, sizeof value - filled, 0);
        if (got > 0)
            filled += static_cast<std::size_t> (got);
        else if (errno != EINTR)
            __builtin_trap(); // as glibc's own arc4random, which ends the process without a source
    }
    return value;
}
