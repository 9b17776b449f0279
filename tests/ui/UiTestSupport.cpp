#include "UiTestSupport.h"

#include "AltLookAndFeel.h"

#include <cstdlib>
#include <utility>

namespace uitest
{

// The software image type keeps pixels in plain memory, whatever the platform's native type is.
// The image starts cleared, so untouched pixels have alpha 0, which anyPaintIn relies on.
juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    paint (g);
    return image;
}

// Draws the component with its children and needs no window. The component must have a size, since
// JUCE asserts on zero-sized images.
juce::Image renderComponent (juce::Component& component)
{
    return render (component.getWidth(), component.getHeight(),
                   [&component] (juce::Graphics& g) { component.paintEntireComponent (g, false); });
}

// A file without transparency may load as RGB, while the pixel helpers read PixelARGB, hence the
// conversion. A file that cannot be loaded gives a null image.
juce::Image loadResourceImage (const char* fileName)
{
    const auto file = juce::File (QUILLON_RESOURCES_DIR).getChildFile (fileName);
    auto image = juce::ImageFileFormat::loadFrom (file);
    return image.convertedToFormat (juce::Image::ARGB);
}

// The colour is premultiplied, with alpha in the top byte: half-transparent white reads as
// 0x80808080. The image must be ARGB and the position inside it.
juce::uint32 rawPixel (const juce::Image& image, int x, int y)
{
    juce::Image shared (image); // BitmapData wants a non-const image; the pixels are shared, not copied
    const juce::Image::BitmapData data (shared, x, y, 1, 1, juce::Image::BitmapData::readOnly);
    return reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (0, 0))->getNativeARGB();
}

// Images of different size or format give one more than the pixel count of a, for example 101 for
// 10 x 10, which no real comparison can reach. Two null images therefore give 1, not 0.
int countDifferentPixels (const juce::Image& a, const juce::Image& b, int tolerance)
{
    if (a.getBounds() != b.getBounds() || a.getFormat() != juce::Image::ARGB || b.getFormat() != juce::Image::ARGB)
        return a.getWidth() * a.getHeight() + 1;

    juce::Image sharedA (a), sharedB (b);
    const juce::Image::BitmapData da (sharedA, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (sharedB, juce::Image::BitmapData::readOnly);
    int different = 0;

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto pa = reinterpret_cast<const juce::PixelARGB*> (da.getPixelPointer (x, y))->getNativeARGB();
            const auto pb = reinterpret_cast<const juce::PixelARGB*> (db.getPixelPointer (x, y))->getNativeARGB();

            // Compares the four channels one byte at a time. With a tolerance of 2, 0x10 against
            // 0x12 passes and 0x10 against 0x13 counts; the break keeps a pixel from counting
            // twice.
            for (int shift = 0; shift < 32; shift += 8)
            {
                const auto ca = (int)((pa >> shift) & 0xff);
                const auto cb = (int)((pb >> shift) & 0xff);

                if (std::abs (ca - cb) > tolerance)
                {
                    ++different;
                    break;
                }
            }
        }
    }

    return different;
}

void dumpIfAsked (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("QUILLON_UI_DUMP_DIR", {});
    if (folder.isEmpty())
        return;

    const auto file = juce::File (folder).getChildFile (name + ".png");
    // FileOutputStream appends to an existing file, so an old dump has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

bool anyPaintIn (const juce::Image& image, juce::Rectangle<int> area, int minAlpha)
{
    // Clipping keeps rawPixel inside the image; an area wholly outside becomes empty and gives
    // false.
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if ((int)(rawPixel (image, x, y) >> 24) > minAlpha)
                return true;

    return false;
}

//==============================================================================
namespace
{
// Everything a window peer must answer, answered as by a window that is always there and never shown.
class StandInPeer : public juce::ComponentPeer
{
public:
    // The two references point at members of the HeadlessWindow, which must therefore outlive this
    // peer.
    StandInPeer (juce::Component& c, int flags, juce::RectangleList<int>& repaintsToRecord, int& flushesToCount)
        : juce::ComponentPeer (c, flags), bounds (c.getBounds()), repaints (repaintsToRecord), flushes (flushesToCount)
    {
    }

    // No screen drives this peer, so listeners hear a vertical blank only when a test asks for
    // one.
    void deliverVBlank()
    {
        vBlankListeners.call ([] (auto& l) { l.onVBlank(); });
    }

    void* getNativeHandle() const override { return nullptr; }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    // With the window at (10, 20), local (3, 4) becomes global (13, 24); globalToLocal is the
    // inverse.
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    // The point is relative to the window, so the position is dropped from the bounds before the
    // test.
    bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return false; }
    void toFront (bool) override {}
    void toBehind (juce::ComponentPeer*) override {}
    bool isFocused() const override { return true; }
    void grabFocus() override {}
    // Records the area and paints nothing.
    void repaint (const juce::Rectangle<int>& area) override { repaints.add (area); }
    void performAnyPendingRepaintsNow() override { ++flushes; }
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return {"Software Renderer"}; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

private:
    juce::Rectangle<int> bounds;
    juce::RectangleList<int>& repaints;
    int& flushes;
};
} // namespace

// The bounds come before addToDesktop, because that creates the peer, which copies them in its
// constructor.
HeadlessWindow::HeadlessWindow (int width, int height)
{
    setBounds (0, 0, width, height);
    setVisible (true);
    addToDesktop (0);
}

HeadlessWindow::~HeadlessWindow()
{
    // Leave the pointer outside, so that no mouse source keeps pointing at a deleted child.
    send ({-1000, -1000}, juce::ModifierKeys());
    // Deletes the peer while repaints and flushes still exist; the base class destructor would do
    // it only after they are gone.
    removeFromDesktop();
}

// JUCE takes ownership of the returned peer.
juce::ComponentPeer* HeadlessWindow::createNewPeer (int styleFlags, void*)
{
    return new StandInPeer (*this, styleFlags, repaints, flushes);
}

void HeadlessWindow::deliverVBlank()
{
    if (auto* peer = dynamic_cast<StandInPeer*> (getPeer()))
        peer->deliverVBlank();
}

int HeadlessWindow::takeRepaintFlushes()
{
    return std::exchange (flushes, 0);
}

// Gives the areas since the last call and starts afresh. RectangleList keeps its rectangles from
// overlapping, so their number is not the number of repaint calls.
juce::RectangleList<int> HeadlessWindow::takeRepaints()
{
    auto areas = repaints;
    repaints.clear();
    return areas;
}

// Each event is stamped 10 ms after the one before, so event times do not depend on how fast the
// test runs, and quick clicks on one spot can count as a double click.
void HeadlessWindow::send (juce::Point<int> position, juce::ModifierKeys modifiers)
{
    if (auto* peer = getPeer())
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), modifiers,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                time += 10);
}

// Carries no button, so after pressAt it also ends the press, just as releaseAt does. To drag,
// call pressAt again at the new position.
void HeadlessWindow::movePointerTo (juce::Point<int> position)
{
    send (position, juce::ModifierKeys());
}

void HeadlessWindow::pressAt (juce::Point<int> position)
{
    send (position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
}

void HeadlessWindow::releaseAt (juce::Point<int> position)
{
    send (position, juce::ModifierKeys());
}

// Blocks for the given time while queued messages and timers run; call it on the message thread.
void runMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

} // namespace uitest

void uitest::detachFromAnyDisplay()
{
    // JUCE opens $DISPLAY, or :0 when it is unset, the first time anything asks about screens; a
    // display name without a colon cannot be opened, so no X server is ever contacted (one that
    // happens to run here could go away mid-run, and Xlib ends the process when it does).
    setenv ("DISPLAY", "no-display", 1);
}

void UiEnvironment::SetUp()
{
    // Has to come before JUCE starts, since the display is opened on first use.
    uitest::detachFromAnyDisplay();
    juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    defaultLook = std::make_unique<AltLookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel (defaultLook.get());
}

void UiEnvironment::TearDown()
{
    // JUCE keeps only a plain pointer to the look, so it is cleared before the look is deleted,
    // and JUCE itself shuts down last.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    defaultLook.reset();
    juce.reset();
}

// GoogleTest owns and deletes the environment, and calls its SetUp and TearDown from within
// RUN_ALL_TESTS.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new UiEnvironment());
    return RUN_ALL_TESTS();
}
