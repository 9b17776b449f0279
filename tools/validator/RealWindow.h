#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// An editor in a real top-level window of the X server the validator runs on, driven through the
// server's own pointer (xdotool, which moves it with the XTEST extension, so JUCE receives the same
// events as from a mouse) and read back from screenshots of the window (ImageMagick's import).
// Both tools run as child processes while the message loop keeps going, so the editor answers while
// it is being driven. Message thread only.
class RealWindow
{
public:
    // `whileWaiting` is called between message-loop slices (a host's audio, for example).
    RealWindow (juce::Component& windowContent, std::function<void()> whileWaiting);

    bool isValid() const noexcept { return windowId != 0; }
    juce::String getWindowId() const { return juce::String (windowId); }

    // Runs xdotool with these arguments; "W" among them stands for this window's id. True when it
    // ran to the end successfully.
    bool xdotool (const juce::StringArray& arguments);

    // Moves the pointer to (x, y) of the window, presses the left button there, moves it in `steps`
    // equal steps to (x + dx, y + dy), and releases it.
    bool drag (int x, int y, int dx, int dy, int steps);
    bool click (int x, int y);
    bool moveTo (int x, int y);

    // The window's pixels as the X server shows them; invalid when the capture failed.
    juce::Image capture();

    // Which of the editor's mode buttons a capture shows lit, by name ("Short", "Medium", "Long",
    // "Sync"), separated by spaces.
    static juce::String litModeButtons (const juce::Image& capture);

    // Keeps the message loop (and `whileWaiting`) running for this long.
    void wait (int milliseconds);

private:
    bool run (const juce::StringArray& command, int timeoutMs);

    std::function<void()> whileWaiting;
    juce::uint64 windowId = 0;
};
