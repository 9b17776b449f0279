#include "RealWindow.h"

#include "EditorLayout.h"

using namespace juce;

RealWindow::RealWindow (Component& windowContent, std::function<void()> whileWaitingToUse)
    : whileWaiting (std::move (whileWaitingToUse))
{
    if (auto* peer = windowContent.getPeer())
        windowId = (uint64)(pointer_sized_uint)peer->getNativeHandle();
}

void RealWindow::wait (int milliseconds)
{
    const auto end = Time::getMillisecondCounter() + (uint32)milliseconds;

    while (Time::getMillisecondCounter() < end)
    {
        MessageManager::getInstance()->runDispatchLoopUntil (5);

        if (whileWaiting)
            whileWaiting();
    }
}

bool RealWindow::run (const StringArray& command, int timeoutMs)
{
    ChildProcess process;

    if (!process.start (command, ChildProcess::wantStdErr))
        return false;

    const auto end = Time::getMillisecondCounter() + (uint32)timeoutMs;

    while (process.isRunning() && Time::getMillisecondCounter() < end)
        wait (5);

    if (process.isRunning())
    {
        process.kill();
        return false;
    }

    return process.getExitCode() == 0;
}

bool RealWindow::xdotool (const StringArray& arguments)
{
    StringArray command ("xdotool");

    for (const auto& a : arguments)
        command.add (a == "W" ? getWindowId() : a);

    return isValid() && run (command, 10000);
}

bool RealWindow::moveTo (int x, int y)
{
    // Not --sync: it waits for the pointer to move, forever when it is already there.
    return xdotool ({"mousemove", "--window", "W", String (x), String (y)});
}

bool RealWindow::click (int x, int y)
{
    if (!moveTo (x, y))
        return false;

    wait (100);

    if (!xdotool ({"mousedown", "1"}))
        return false;

    wait (100);
    return xdotool ({"mouseup", "1"});
}

bool RealWindow::drag (int x, int y, int dx, int dy, int steps)
{
    if (!moveTo (x, y))
        return false;

    // Separate invocations with the message loop running in between, so that JUCE sees the press,
    // every step of the move and the release as separate events, as from a hand on a mouse.
    wait (100);

    if (!xdotool ({"mousedown", "1"}))
        return false;

    wait (100);

    for (int i = 1; i <= steps; ++i)
    {
        if (!moveTo (x + dx * i / steps, y + dy * i / steps))
            return false;

        wait (40);
    }

    wait (100);
    return xdotool ({"mouseup", "1"});
}

Image RealWindow::capture()
{
    if (!isValid())
        return {};

    TemporaryFile file (".png");

    if (!run ({"import", "-window", getWindowId(), "png24:" + file.getFile().getFullPathName()}, 20000))
        return {};

    return ImageFileFormat::loadFrom (file.getFile());
}

// Which mode buttons the window shows lit. A lit button is drawn crimson on most of its area, an
// unlit one dark with light lettering.
String RealWindow::litModeButtons (const Image& shot)
{
    const EditorLayout::Bounds buttons[] = {EditorLayout::buttonModeShort, EditorLayout::buttonModeMedium,
                                            EditorLayout::buttonModeLong, EditorLayout::buttonModeSync};
    const char* const names[] = {"Short", "Medium", "Long", "Sync"};
    StringArray lit;

    for (int b = 0; b < 4; ++b)
    {
        const auto& r = buttons[b];
        int crimson = 0, total = 0;

        for (int y = r.y; y < jmin (r.bottom(), shot.getHeight()); ++y)
        {
            for (int x = r.x; x < jmin (r.right(), shot.getWidth()); ++x)
            {
                const auto c = shot.getPixelAt (x, y);
                ++total;

                if (c.getRed() > 150 && c.getGreen() < 90 && c.getBlue() < 120)
                    ++crimson;
            }
        }

        if (total > 0 && crimson * 2 > total)
            lit.add (names[b]);
    }

    return lit.isEmpty() ? String ("none") : lit.joinIntoString (" ");
}
