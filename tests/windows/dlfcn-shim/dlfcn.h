// dlopen and friends for the Windows build of the test programs that load plug-in modules: the same
// source then loads Quillon.dll through LoadLibrary, as a Windows host does.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
    #define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
    #define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>
#include <string>

#define RTLD_LAZY 0x1
#define RTLD_NOW 0x2
#define RTLD_LOCAL 0x0
#define RTLD_GLOBAL 0x100

namespace quillon::dlfcnshim
{
// The text sits in one static buffer, so a later failure overwrites what an earlier dlerror call
// returned. Call this straight after the failing function, before another Windows call can replace
// the GetLastError code.
inline char* lastError (const char* what)
{
    static char message[128];
    std::snprintf (message, sizeof message, "%s failed, Windows error %lu", what, GetLastError());
    return message;
}

// Handing out a reference lets the loaders set the shared pointer and dlerror clear it.
inline char*& pendingError()
{
    static char* error = nullptr;
    return error;
}
} // namespace quillon::dlfcnshim

// The mode argument is ignored, so the RTLD_ values only let the callers compile. LoadLibrary
// wants backslashes in paths: "out/Quillon.dll" is loaded as "out\Quillon.dll".
inline void* dlopen (const char* path, int)
{
    std::string windowsPath (path);
    for (auto& c : windowsPath)
        if (c == '/')
            c = '\\';

    auto* module = LoadLibraryA (windowsPath.c_str());
    if (module == nullptr)
        quillon::dlfcnshim::pendingError() = quillon::dlfcnshim::lastError ("LoadLibrary");
    return reinterpret_cast<void*> (module);
}

inline void* dlsym (void* handle, const char* name)
{
    auto proc = GetProcAddress (static_cast<HMODULE> (handle), name);
    if (proc == nullptr)
        quillon::dlfcnshim::pendingError() = quillon::dlfcnshim::lastError ("GetProcAddress");
    return reinterpret_cast<void*> (proc);
}

// FreeLibrary returns nonzero on success and dlclose zero, hence the inversion.
inline int dlclose (void* handle)
{
    return FreeLibrary (static_cast<HMODULE> (handle)) ? 0 : 1;
}

// Reading the error clears it, so a second call returns null until another load or lookup fails.
inline char* dlerror()
{
    auto* error = quillon::dlfcnshim::pendingError();
    quillon::dlfcnshim::pendingError() = nullptr;
    return error;
}
