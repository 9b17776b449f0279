// Stands in for the desktop session on the tests' bare X servers, which have no window manager.
//   quillon_x_session atoms          creates the window-manager atoms a desktop's server knows, and
//                                    keeps them (by staying connected) until it is ended
//   quillon_x_session close WINDOW   asks a top-level window to close as a window manager's close box
//                                    does: a WM_DELETE_WINDOW message
// Toolkits look some of these atoms up only if they already exist (JUCE does, once, when it starts):
// on a bare server they would then name atom 0 in their requests (X errors) and never recognise a
// close request. Destroying a window instead, as `xdotool windowclose` does, would pull it away
// from under its program.

#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace
{
const char* const sessionAtoms[] = {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "WM_STATE",
                                    "WM_CHANGE_STATE", "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                                    "_NET_WM_STATE_FULLSCREEN", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
                                    "_NET_WM_WINDOW_TYPE_COMBO", "_NET_FRAME_EXTENTS", "_NET_WM_ALLOWED_ACTIONS",
                                    "_NET_WORKAREA", "_MOTIF_WM_HINTS"};

int keepAtoms (Display* display)
{
    for (const auto* name : sessionAtoms)
        XInternAtom (display, name, False);
    XSync (display, False);
    std::printf ("ready\n");
    std::fflush (stdout);
    // The atoms live as long as some client is connected; this one stays until it is ended.
    for (;;)
        pause();
}

int close (Display* display, const char* windowId)
{
    const auto window = (Window)std::strtoul (windowId, nullptr, 0);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    const auto sent = XSendEvent (display, window, False, NoEventMask, &event);
    XSync (display, False);
    return sent != 0 ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    const auto atoms = argc == 2 && std::strcmp (argv[1], "atoms") == 0;
    const auto closing = argc == 3 && std::strcmp (argv[1], "close") == 0;
    if (!atoms && !closing)
    {
        std::fprintf (stderr, "usage: %s atoms | close WINDOW_ID\n", argv[0]);
        return 2;
    }

    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "no display\n");
        return 1;
    }

    const auto result = atoms ? keepAtoms (display) : close (display, argv[2]);
    XCloseDisplay (display);
    return result;
}
