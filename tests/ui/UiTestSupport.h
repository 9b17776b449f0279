#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace uitest
{

// A transparent ARGB image of the given size with `paint` drawn into it by the software renderer.
juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& paint);

// The component and its children painted as the editor would paint them, on transparency.
juce::Image renderComponent (juce::Component&);

// A PNG from resources/, decoded straight from the file (not through the image cache the code uses).
juce::Image loadResourceImage (const char* fileName);

// Premultiplied ARGB of one pixel, as stored.
juce::uint32 rawPixel (const juce::Image&, int x, int y);

// Number of pixels whose premultiplied channels differ by more than `tolerance`.
int countDifferentPixels (const juce::Image& a, const juce::Image& b, int tolerance = 0);

// Writes the image to $QUILLON_UI_DUMP_DIR/name.png when that is set (for looking at a failure).
void dumpIfAsked (const juce::Image&, const juce::String& name);

// True if some pixel inside `area` has alpha above `minAlpha`.
bool anyPaintIn (const juce::Image&, juce::Rectangle<int> area, int minAlpha = 0);

// A top-level window that lives without a display: its peer is a stand-in that draws nothing, so
// the pointer can be moved over a child exactly as a real window would report it.
class HeadlessWindow : public juce::Component
{
public:
    explicit HeadlessWindow (int width, int height);
    ~HeadlessWindow() override;

    void movePointerTo (juce::Point<int> positionInWindow);
    void pressAt (juce::Point<int> positionInWindow);
    void releaseAt (juce::Point<int> positionInWindow);

    // The areas asked to be repainted since the last call (what a real window would redraw).
    juce::RectangleList<int> takeRepaints();
    // The display's vertical blank, as a real window's clock delivers it (this window has none).
    void deliverVBlank();
    // How often the pending repaints were asked to be painted at once, since the last call.
    int takeRepaintFlushes();

protected:
    juce::ComponentPeer* createNewPeer (int styleFlags, void* nativeWindow) override;

private:
    void send (juce::Point<int> position, juce::ModifierKeys modifiers);
    juce::int64 time = 1000;
    juce::RectangleList<int> repaints;
    int flushes = 0;
};

// Makes sure JUCE finds no X display: everything here is drawn into images.
void detachFromAnyDisplay();

// Runs pending asynchronous messages (button clicks are delivered that way).
void runMessages (int milliseconds = 20);

} // namespace uitest

// Every test needs the message manager and Desktop; one for the whole run. The editor's look is the
// default throughout, as in the plug-in: text in the default face is Roboto from the first glyph on
// (JUCE caches rendered glyphs by font description, so a later switch would keep old glyphs).
class UiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override;
    void TearDown() override;

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    std::unique_ptr<juce::LookAndFeel> defaultLook;
};
