// What every X host does before it shows a plug-in's window: take over X's error reports, whose
// default handler ends the process. On a bare X server (no window manager) JUCE names a few
// window-manager atoms that do not exist there, and the server answers with BadAtom.
#include <X11/Xlib.h>

#include <atomic>

namespace
{
std::atomic<int> reported{0};

int countError (Display*, XErrorEvent*)
{
    reported.fetch_add (1, std::memory_order_relaxed);
    return 0;
}
} // namespace

void installXErrorCounter()
{
    XSetErrorHandler (countError);
}

int xErrorsReported()
{
    return reported.load (std::memory_order_relaxed);
}
