/*
 * Paints knobs, sliders, combo boxes and buttons with the custom looks into transparent images and
 * checks the pixels; fonts and slider value boxes are checked through the objects the looks
 * return. Most drawing tests call the look's draw method directly, so position, area and style
 * come from the test while the component supplies colours and state. Knob pictures are compared
 * with frames cut from the strip file, the rest at chosen points. The learn tests share one table
 * of cases and a fixture that puts the slider in a headless window; its state must be set before
 * each drawing, because the look reads it while painting.
 */
#include "UiTestSupport.h"

#include "AltLookAndFeel.h"
#include "AltLookAndFeelDelayFeedback.h"
#include "AltLookAndFeelDelayTime.h"
#include "AltLookAndFeel_transparentButton.h"

#include <cmath>
#include <limits>
#include <memory>

using uitest::rawPixel;

namespace
{
// Frames are square and stacked downwards, so a strip is 70 pixels wide and 127 x 70 = 8890 high.
constexpr int frameSize = 70;

// Frame 63 starts at row 63 x 70 = 4410. The clipped image still refers to the strip's pixels, and
// createCopy turns it into an image of its own. The frame must lie in 0..126, since an area
// outside the strip is cut away.
juce::Image stripFrame (const juce::Image& strip, int frame)
{
    return strip.getClippedImage ({0, frame * frameSize, frameSize, frameSize}).createCopy();
}

// The colour comes back with the premultiplication undone, so half-transparent white reads as
// white with alpha 128. A point outside the image reads as transparent black, which makes a wrong
// coordinate look like an unpainted pixel.
juce::Colour colourAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}

// The limits leave room for blending at the edges and for a frame drawn at alpha 0.9 (about 229).
// White, the yellow track colour and unpainted pixels fail: the first two on green, the last on
// red and alpha.
bool isLearnRed (juce::Colour c)
{
    return c.getRed() > 240 && c.getGreen() < 40 && c.getBlue() < 40 && c.getAlpha() > 200;
}

// What one knob look is expected to draw. The look is built by a function so that each test gets a
// fresh one, and stripFile names the picture that the expected frames are cut from.
struct KnobLook
{
    const char* name;
    std::function<std::unique_ptr<AltLookAndFeel>()> make;
    const char* stripFile;
    bool drawsCorners;
};

// The third look shares the feedback strip but must leave the corner marks out, even for a slider
// that is the learn target.
const KnobLook knobLooks[] = {
    {"DelayTime", [] { return std::make_unique<AltLookAndFeelDelayTime>(); }, "bouton_Time.png", true},
    {"DelayFeedback", [] { return std::make_unique<AltLookAndFeelDelayFeedback>(); }, "bouton_Fdback.png", true},
    {"transparentButton", [] { return std::make_unique<AltLookAndFeel_transparentButton>(); }, "bouton_Fdback.png",
     false},
};

// The proportion goes straight to the look, so the slider's own value plays no part; the slider
// only brings its properties, its enabled state and whether the pointer is over it.
juce::Image renderKnob (juce::LookAndFeel& look, juce::Slider& slider, int width, int height, float proportion)
{
    return uitest::render (width, height,
                           [&] (juce::Graphics& g)
                           { look.drawRotarySlider (g, 0, 0, width, height, proportion, 0.0f, 1.0f, slider); });
}
} // namespace

//==============================================================================
// Which film-strip frame a proportion selects: floor(p x 126), the last frame only at the very top,
// and the nearest end frame for anything outside 0..1 (a range that has just changed, a bad host value).
TEST (FilmStripKnob, DrawsTheFrameOfTheProportionCutFromTheStrip)
{
    // NaN fails every ordered comparison, and converting NaN or an infinity to int is undefined in
    // C++, so these inputs have to be dealt with before the frame number becomes an integer.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        float proportion;
        int frame;
    };
    // Worked values: 0.999 x 126 = 125.87 gives 125, and 0.25 x 126 = 31.5 gives 31, so nothing is
    // rounded up. 1.7 would give 214 and is held at 126; -1.0e-7 would floor to -1 and is held at
    // 0.
    const Case cases[] = {
        {0.0f, 0},  {0.5f, 63},  {0.999f, 125}, {1.0f, 126}, {0.25f, 31}, {1.0f / 126.0f, 1},
        {-0.5f, 0}, {1.7f, 126}, {nan, 0},      {-inf, 0},   {inf, 126},  {-1.0e-7f, 0},
    };

    for (const auto& look : knobLooks)
    {
        SCOPED_TRACE (look.name);
        const auto strip = uitest::loadResourceImage (look.stripFile);
        // Every expected frame is cut by this geometry, so a strip of another size ends the test
        // here instead of failing in each case.
        ASSERT_EQ (strip.getWidth(), frameSize);
        ASSERT_EQ (strip.getHeight(), 127 * frameSize);

        auto lf = look.make();
        juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
        // At the frame's own size no scaling takes place, which is why the comparison below can
        // demand identical pixels.
        slider.setSize (frameSize, frameSize);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "proportion " << c.proportion << ", frame " << c.frame);
            const auto drawn = renderKnob (*lf, slider, frameSize, frameSize, c.proportion);
            EXPECT_EQ (uitest::countDifferentPixels (drawn, stripFrame (strip, c.frame)), 0);
        }
    }
}

// Guards the test above: if two neighbouring frames were alike, a frame number wrong by one would
// go unnoticed. The pairs are 0/1, 62/63, 63/64 and 125/126, at both ends and around the middle.
TEST (FilmStripKnob, NeighbouringFramesDifferSoTheFrameTestsCanTellThemApart)
{
    for (const char* file : {"bouton_Time.png", "bouton_Fdback.png"})
    {
        const auto strip = uitest::loadResourceImage (file);
        for (int frame : {0, 62, 63, 125})
            EXPECT_GT (uitest::countDifferentPixels (stripFrame (strip, frame), stripFrame (strip, frame + 1)), 0)
                << file << " frame " << frame;
    }
}

// A knob of another size stretches the frame over the whole component.
TEST (FilmStripKnob, OtherSizesStretchTheFrameToTheComponent)
{
    AltLookAndFeelDelayTime lf;
    juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    // Frame 63 is the one that proportion 0.5 selects (0.5 x 126), as used for the stretched
    // drawings below.
    const auto frame = stripFrame (uitest::loadResourceImage ("bouton_Time.png"), 63);

    // Smallest rectangle around the pixels that are more than half opaque. The threshold keeps
    // faint edge pixels, which scaling spreads, from widening the result; an image without such
    // pixels gives an empty rectangle.
    const auto opaqueBounds = [] (const juce::Image& image)
    {
        juce::Rectangle<int> area;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 128)
                    area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({x, y, 1, 1});
        return area;
    };

    const auto original = opaqueBounds (frame);
    ASSERT_FALSE (original.isEmpty());

    // Double size, double width only, and half size. The middle one shows that the two axes are
    // scaled independently instead of keeping the frame square.
    for (const auto& [w, h] : {std::pair{140, 140}, std::pair{140, 70}, std::pair{35, 35}})
    {
        SCOPED_TRACE (testing::Message() << w << " x " << h);
        slider.setSize (w, h);
        const auto drawn = opaqueBounds (renderKnob (lf, slider, w, h, 0.5f));
        // Each edge is expected at its place in the frame times the scale of its axis: an edge at
        // 10 belongs at 20 when the width is 140. Two pixels of tolerance cover the softening of
        // edges by resampling.
        const auto sx = (float)w / (float)frameSize;
        const auto sy = (float)h / (float)frameSize;
        EXPECT_NEAR ((float)drawn.getX(), (float)original.getX() * sx, 2.0f);
        EXPECT_NEAR ((float)drawn.getRight(), (float)original.getRight() * sx, 2.0f);
        EXPECT_NEAR ((float)drawn.getY(), (float)original.getY() * sy, 2.0f);
        EXPECT_NEAR ((float)drawn.getBottom(), (float)original.getBottom() * sy, 2.0f);
    }
}

//==============================================================================
namespace
{
// An absent property and one set to false are separate cases, and both must leave the slider
// unmarked. The order matters, because describe() uses the value as an index into its names.
enum class LearnProperty
{
    missing,
    off,
    on
};

// A slider in a window, with the learn property, the pointer and the enabled state as asked.
struct LearnFixture
{
    // The window is 40 pixels larger each way and the slider sits at (20, 20), which leaves a
    // margin of 20 pixels where the pointer can rest without touching the slider.
    LearnFixture (int width, int height, juce::Slider::SliderStyle style)
        : window (width + 40, height + 40), slider (style, juce::Slider::NoTextBox)
    {
        slider.setBounds (20, 20, width, height);
        slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0x00ffffff)); // as the editor sets it
        window.addAndMakeVisible (slider);
    }

    // Runs before the members are destroyed, so the slider leaves the window while both still
    // exist.
    ~LearnFixture() { window.removeChildComponent (&slider); }

    // Sets all three conditions on each call, since one fixture serves a whole row of cases. For
    // the missing case the property has to be removed, or the value from the case before would
    // remain.
    void set (LearnProperty property, bool pointerOver, bool enabled)
    {
        if (property != LearnProperty::missing)
            slider.getProperties().set ("midiLearnOn", property == LearnProperty::on);
        else
            slider.getProperties().remove ("midiLearnOn");

        slider.setEnabled (enabled);
        // The slider's bounds are relative to the window, so their centre is already a window
        // position: (55, 55) for a 70 x 70 knob. The point (5, 5) lies in the margin.
        window.movePointerTo (pointerOver ? slider.getBounds().getCentre() : juce::Point<int> (5, 5));
    }

    uitest::HeadlessWindow window;
    juce::Slider slider;
};

// One combination of conditions, with highlighted as the expected outcome: true only when the
// property is on, the pointer is over the slider and the slider is enabled.
struct LearnCase
{
    LearnProperty property;
    bool pointerOver;
    bool enabled;
    bool highlighted;
};

// The first case meets every condition. The next four each break just one of them (pointer away,
// disabled, property off, property missing), so ignoring a single condition makes a case fail; the
// last breaks all three.
const LearnCase learnCases[] = {
    {LearnProperty::on, true, true, true},       {LearnProperty::on, false, true, false},
    {LearnProperty::on, true, false, false},     {LearnProperty::off, true, true, false},
    {LearnProperty::missing, true, true, false}, {LearnProperty::off, false, false, false},
};

// Used for failure messages and, in the linear slider test, as part of the dumped image's name.
std::string describe (const LearnCase& c)
{
    const char* names[] = {"missing", "off", "on"};
    return std::string ("learn ") + names[(int)c.property] + (c.pointerOver ? ", pointer over" : ", pointer away") +
           (c.enabled ? ", enabled" : ", disabled");
}
} // namespace

// The red corner marks of the learn target: one L at each corner, arms 5 pixels, on the knob's edge.
TEST (LearnCorners, KnobsMarkTheLearnTargetOnly)
{
    for (const auto& look : knobLooks)
    {
        SCOPED_TRACE (look.name);
        auto lf = look.make();
        // Frame 40 must match the proportion passed to renderKnob below, or the unmarked cases
        // would be compared with the wrong picture.
        const auto frame = stripFrame (uitest::loadResourceImage (look.stripFile), 40);
        LearnFixture fixture (frameSize, frameSize, juce::Slider::RotaryVerticalDrag);

        for (const auto& c : learnCases)
        {
            SCOPED_TRACE (describe (c));
            fixture.set (c.property, c.pointerOver, c.enabled);
            // Confirms that the headless window really reports the pointer as asked. Without it,
            // the cases expecting no marks could pass merely because the pointer never arrived.
            ASSERT_EQ (fixture.slider.isMouseOverOrDragging(), c.pointerOver);

            // 40 / 126 lies exactly on the border between two frames, where float rounding could
            // yield 39. The added 0.001 gives about 40.13, safely inside frame 40.
            const auto drawn = renderKnob (*lf, fixture.slider, frameSize, frameSize, 40.0f / 126.0f + 0.001f);
            const bool expectCorners = c.highlighted && look.drawsCorners;

            if (!expectCorners)
            {
                // With no marks expected, the drawing has to equal the bare frame in every pixel,
                // so a stray mark anywhere is caught.
                EXPECT_EQ (uitest::countDifferentPixels (drawn, frame), 0);
                continue;
            }

            // On each arm, and nowhere between the corners.
            const juce::Point<int> onArms[] = {{0, 2}, {2, 0}, {69, 2}, {67, 0}, {69, 67}, {67, 69}, {0, 67}, {2, 69}};
            // Two points per corner, one on the vertical and one on the horizontal arm. The far
            // edge is column or row 69, so (67, 0) mirrors (2, 0).
            for (auto p : onArms)
                EXPECT_TRUE (isLearnRed (colourAt (drawn, p.x, p.y))) << p.toString();

            // The middle of each side, and two points just past the 5-pixel arms, which cover
            // 0..4. The knob picture may have paint there, so only red is ruled out.
            for (auto p : {juce::Point<int>{35, 0}, {0, 35}, {69, 35}, {35, 69}, {0, 8}, {8, 0}})
                EXPECT_FALSE (isLearnRed (colourAt (drawn, p.x, p.y))) << p.toString();
        }
    }
}

// The mode knob has no image: only marks, with the right edge two pixels outside the component and
// 8-pixel arms, so on the right only the left 6 pixels of the horizontal arms show.
TEST (LearnCorners, ModeKnobShowsOnlyItsMarks)
{
    AltLookAndFeel lf;
    constexpr int w = 54, h = 82;
    LearnFixture fixture (w, h, juce::Slider::RotaryVerticalDrag);

    for (const auto& c : learnCases)
    {
        SCOPED_TRACE (describe (c));
        fixture.set (c.property, c.pointerOver, c.enabled);
        const auto drawn = renderKnob (lf, fixture.slider, w, h, 0.5f);

        if (!c.highlighted)
        {
            // There is no picture behind the marks here, so an unmarked knob must leave the image
            // entirely empty.
            EXPECT_FALSE (uitest::anyPaintIn (drawn, drawn.getBounds()));
            continue;
        }

        // The outer ends of the left-hand arms: with h = 82 the bottom corner is checked at (0,
        // 77) and (4, 81).
        for (auto p : {juce::Point<int>{0, 4}, {4, 0}, {0, h - 5}, {4, h - 1}})
            EXPECT_TRUE (isLearnRed (colourAt (drawn, p.x, p.y))) << p.toString();

        // Right-hand arms: from x = w - 6 to the edge, in the top and bottom rows; no vertical arm.
        for (int x = w - 6; x < w; ++x)
        {
            // The arms start at 54 + 2 - 8 = 48 and would run to 55, but the component ends at 53,
            // which leaves columns 48..53.
            EXPECT_TRUE (isLearnRed (colourAt (drawn, x, 0))) << x;
            EXPECT_TRUE (isLearnRed (colourAt (drawn, x, h - 1))) << x;
        }
        // Columns 42..45 of the top row, a little left of where the arm starts at 48: a longer arm
        // would show up here.
        EXPECT_FALSE (uitest::anyPaintIn (drawn, {w - 12, 0, 4, 1}));
        // Columns 51..53 between the top and bottom rows: the right-hand vertical arms fall
        // outside the component, so nothing may appear. The next check covers the interior,
        // columns 10..43.
        EXPECT_FALSE (uitest::anyPaintIn (drawn, {w - 3, 2, 3, h - 4}));
        EXPECT_FALSE (uitest::anyPaintIn (drawn, {10, 2, w - 20, h - 4}));
    }
}

//==============================================================================
namespace
{
// Fully opaque, so the track pixels can be compared for equality, and far enough from red in its
// green channel to be told apart from the learn colour.
constexpr juce::uint32 trackArgb = 0xfffff200;

// The image size is separate from the slider area, so paint outside that area can be seen. The
// style is passed on its own too, which lets one slider be drawn in several styles without
// changing it.
juce::Image renderLinear (AltLookAndFeel& lf, juce::Slider& slider, juce::Slider::SliderStyle style, int x, int y,
                          int width, int height, float sliderPos, int imageWidth, int imageHeight)
{
    return uitest::render (imageWidth, imageHeight,
                           [&] (juce::Graphics& g)
                           { lf.drawLinearSlider (g, x, y, width, height, sliderPos, 0.0f, 0.0f, style, slider); });
}

// Rightmost and bottom-most painted pixel within the rows [top, bottom).
int rightmostPainted (const juce::Image& image, int top, int bottom)
{
    // Stays -1 when the rows hold no paint, so callers must rule that out before comparing two
    // results.
    int right = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                right = std::max (right, x);
    return right;
}
} // namespace

// The hairline runs from the slider's start to the thumb in the track colour, or in opaque red while
// the slider is the learn target.
TEST (LinearSlider, TrackRunsToTheThumbInTrackColourOrLearnRed)
{
    AltLookAndFeel lf;
    LearnFixture fixture (142, 40, juce::Slider::LinearHorizontal);
    fixture.slider.setColour (juce::Slider::trackColourId, juce::Colour (trackArgb));

    for (const auto& c : learnCases)
    {
        SCOPED_TRACE (describe (c));
        fixture.set (c.property, c.pointerOver, c.enabled);

        const auto drawn =
            renderLinear (lf, fixture.slider, juce::Slider::LinearHorizontal, 9, 0, 124, 40, 80.0f, 142, 40);
        // Both colours are opaque and must match exactly; a track merely tinted towards red would
        // fail.
        const auto expected = c.highlighted ? juce::Colour (0xffff0000) : juce::Colour (trackArgb);
        uitest::dumpIfAsked (drawn, "linear-" + describe (c));

        // The track row is y + height / 2; the thumb (ring, 20 wide) is centred on x = 80.
        for (int x : {10, 40, 65})
            EXPECT_EQ (colourAt (drawn, x, 20), expected) << x;
        // The thumb reaches from about 70 to 90, so from column 92 on nothing may be painted: the
        // track must stop at the thumb. The next check keeps rows 0..9, above the thumb, clear.
        EXPECT_FALSE (uitest::anyPaintIn (drawn, {92, 0, 50, 40}));
        EXPECT_FALSE (uitest::anyPaintIn (drawn, {0, 0, 142, 10}));
        // The filled disc inside the ring, same colour.
        EXPECT_EQ (colourAt (drawn, 80, 20), expected);
    }
}

TEST (LinearSlider, VerticalTrackRunsFromTheThumbDownPastTheTravel)
{
    AltLookAndFeel lf;
    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider.setColour (juce::Slider::trackColourId, juce::Colour (trackArgb));
    slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0x00ffffff));
    slider.setSize (37, 196);

    // Travel y 9..167 as the gain slider lays it out; the hairline ends at ordinate height + 13.
    const int x = 0, y = 9, width = 37, height = 158;
    // Well below the top of the travel, so there is room above the thumb to show that the hairline
    // does not start higher up.
    const float thumb = 60.0f;
    const auto drawn = renderLinear (lf, slider, juce::Slider::LinearVertical, x, y, width, height, thumb, 37, 196);
    const int column = (int)((float)width * 0.5f); // the hairline's left edge, x + width / 2

    EXPECT_EQ (colourAt (drawn, column, 100), juce::Colour (trackArgb));
    // Row 158 + 12 = 170 is the last one before the hairline's end at 171. The end is counted from
    // the height alone; adding y as well would put it at 180.
    EXPECT_EQ (colourAt (drawn, column, height + 12), juce::Colour (trackArgb));
    // Rows 172..195 must be empty. Row 171, right at the end of the line, is left unchecked.
    EXPECT_FALSE (uitest::anyPaintIn (drawn, {0, height + 14, 37, 196 - height - 14}));
    // Rows 0..47 must be empty; the thumb, 20 pixels tall around 60, begins just below them.
    EXPECT_FALSE (uitest::anyPaintIn (drawn, {0, 0, 37, (int)thumb - 12}));
}

// The thumb image sits one pixel further right for vertical styles.
TEST (LinearSlider, VerticalThumbImageIsOnePixelRightOfAHorizontalOne)
{
    AltLookAndFeel lf;
    juce::Slider slider;
    slider.setColour (juce::Slider::trackColourId, juce::Colour (trackArgb));
    slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0x00ffffff));
    slider.setSize (100, 40);

    // Both thumbs centred on (50, 20); rows 12..31 hold the 20-pixel thumb image.
    const auto horizontal = renderLinear (lf, slider, juce::Slider::LinearHorizontal, 0, 0, 100, 40, 50.0f, 100, 60);
    // For a vertical style the position 20 is the y coordinate and x comes from the middle of the
    // width, 100 / 2 = 50; for the horizontal one the roles are swapped. That puts both thumbs at
    // the same centre.
    const auto vertical = renderLinear (lf, slider, juce::Slider::LinearVertical, 0, 0, 100, 40, 20.0f, 100, 60);

    uitest::dumpIfAsked (horizontal, "thumb-horizontal");
    uitest::dumpIfAsked (vertical, "thumb-vertical");
    const int right = rightmostPainted (horizontal, 12, 32);
    // Rules out -1 for an empty image and makes sure that paint right of the centre, the thumb's
    // own edge, was measured and not the track, which comes from the left.
    ASSERT_GT (right, 50);
    EXPECT_EQ (rightmostPainted (vertical, 12, 32), right + 1);

    // The bar and multi-value styles must follow their direction: these match the plain horizontal
    // thumb, and the vertical group below is one pixel further right.
    for (auto style : {juce::Slider::LinearBar, juce::Slider::TwoValueHorizontal, juce::Slider::ThreeValueHorizontal})
        EXPECT_EQ (rightmostPainted (renderLinear (lf, slider, style, 0, 0, 100, 40, 50.0f, 100, 60), 12, 32), right);
    for (auto style :
         {juce::Slider::LinearBarVertical, juce::Slider::TwoValueVertical, juce::Slider::ThreeValueVertical})
        EXPECT_EQ (rightmostPainted (renderLinear (lf, slider, style, 0, 0, 100, 40, 20.0f, 100, 60), 12, 32),
                   right + 1);
}

TEST (LinearSlider, BackgroundColourFillsTheWholeArea)
{
    AltLookAndFeel lf;
    juce::Slider slider;
    slider.setColour (juce::Slider::trackColourId, juce::Colour (trackArgb));
    slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff102030));
    const auto drawn = renderLinear (lf, slider, juce::Slider::LinearHorizontal, 9, 0, 124, 40, 30.0f, 142, 40);
    // The area passed in ends at column 9 + 124 = 133, so column 141 shows that the fill goes
    // beyond it.
    EXPECT_EQ (colourAt (drawn, 141, 0), juce::Colour (0xff102030));
    EXPECT_EQ (colourAt (drawn, 100, 39), juce::Colour (0xff102030));

    slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0x00ffffff));
    const auto clear = renderLinear (lf, slider, juce::Slider::LinearHorizontal, 9, 0, 124, 40, 30.0f, 142, 40);
    // With a background of alpha 0, everything right of the thumb at 30 must stay unpainted.
    EXPECT_FALSE (uitest::anyPaintIn (clear, {50, 0, 92, 40}));
}

//==============================================================================
// Flat black box, light outline, two arrows in the arrow colour at 0.7 of its alpha.
TEST (ComboBox, ArrowsAtSevenTenthsOfTheArrowColourAlpha)
{
    AltLookAndFeel lf;
    juce::ComboBox box;
    box.setLookAndFeel (&lf);
    box.setSize (100, 20);

    // An arrow colour and the alpha expected once it is drawn: 255 x 0.7 = 178.5 gives 178, and
    // 128 x 0.7 = 89.6 gives 89.
    struct Case
    {
        juce::uint32 arrow;
        int expectedAlpha; // 255 x alpha x 0.7
    };
    for (const auto& c : {Case{0xffffffff, 178}, Case{0x80ffffff, 89}, Case{0xff00ff00, 178}})
    {
        SCOPED_TRACE (testing::Message() << std::hex << c.arrow);
        box.setColour (juce::ComboBox::arrowColourId, juce::Colour (c.arrow));
        const auto drawn = uitest::render (
            100, 20, [&] (juce::Graphics& g) { lf.drawComboBox (g, 100, 20, false, 80, 0, 20, 20, box); });

        // A point in the body, left of the button area that starts at x = 80. The three after it
        // lie on the left, right and top outline.
        EXPECT_EQ (colourAt (drawn, 40, 10), juce::Colour (0xff000000));
        EXPECT_EQ (colourAt (drawn, 0, 10), juce::Colour (0xfff5f5f5));
        EXPECT_EQ (colourAt (drawn, 99, 10), juce::Colour (0xfff5f5f5));
        EXPECT_EQ (colourAt (drawn, 50, 0), juce::Colour (0xfff5f5f5));

        // Inside the up arrow (apex y 5, base y 9) and the down arrow (base y 11, apex y 15), over black.
        const auto arrowColour = juce::Colour (c.arrow);
        for (auto p : {juce::Point<int>{89, 7}, {90, 8}, {89, 11}, {90, 12}})
        {
            // The arrow is blended over the black box, so the expected colour is the blend: white
            // at alpha 178 gives a grey of 178. The tolerance of 2 absorbs rounding in the
            // blending.
            const auto expected =
                juce::Colour (0xff000000).overlaidWith (arrowColour.withAlpha ((juce::uint8)c.expectedAlpha));
            const auto got = colourAt (drawn, p.x, p.y);
            EXPECT_NEAR (got.getRed(), expected.getRed(), 2) << p.toString();
            EXPECT_NEAR (got.getGreen(), expected.getGreen(), 2) << p.toString();
            EXPECT_NEAR (got.getBlue(), expected.getBlue(), 2) << p.toString();
        }

        // The gap between the arrows and the rest of the button area get no fill.
        EXPECT_EQ (colourAt (drawn, 90, 10), juce::Colour (0xff000000));
        // Inside the button area but away from both arrows, so a separately filled button would be
        // noticed.
        EXPECT_EQ (colourAt (drawn, 83, 17), juce::Colour (0xff000000));
    }

    // Drops the box's reference to the look while the look still exists; lf is also declared
    // first, so it outlives the box.
    box.setLookAndFeel (nullptr);
}

//==============================================================================
// A toggled-on button gets a red frame on its outer edge, even when it is too thin for a background.
TEST (ButtonBackground, ToggledOnButtonsGetTheRedFrame)
{
    AltLookAndFeel lf;

    struct Case
    {
        int width, height;
        bool on;
    };
    // The normal size is drawn in both states. One pixel of width or height is the thin case,
    // where the frame has to appear without any background.
    for (const auto& c :
         {Case{80, 24, true}, Case{80, 24, false}, Case{1, 24, true}, Case{1, 24, false}, Case{80, 1, true}})
    {
        SCOPED_TRACE (testing::Message() << c.width << " x " << c.height << (c.on ? " on" : " off"));
        juce::TextButton button;
        button.setLookAndFeel (&lf);
        button.setSize (c.width, c.height);
        button.setToggleState (c.on, juce::dontSendNotification);
        const auto drawn = uitest::renderComponent (button);

        // The middle of each side, clear of the rounded corners. At width 1 the left and right
        // points fall on the same pixel.
        const juce::Point<int> edges[] = {
            {c.width / 2, 0}, {c.width / 2, c.height - 1}, {0, c.height / 2}, {c.width - 1, c.height / 2}};
        for (auto p : edges)
            EXPECT_EQ (isLearnRed (colourAt (drawn, p.x, p.y)), c.on) << p.toString();

        if (c.width == 1 || c.height == 1)
        {
            // No rounded background: only the frame, at alpha 0.9.
            if (c.on)
                EXPECT_NEAR (colourAt (drawn, 0, 0).getAlpha(), 229, 1);
            else
                EXPECT_FALSE (uitest::anyPaintIn (drawn, drawn.getBounds()));
        }
        else
        {
            // The background (white button colour) fills the inside either way.
            EXPECT_GT (colourAt (drawn, c.width / 2, c.height / 2).getAlpha(), 200);
            // The frame must stay on the edge: a toggled-on button filled with red would fail
            // here.
            EXPECT_FALSE (isLearnRed (colourAt (drawn, c.width / 2, c.height / 2)));
        }

        button.setLookAndFeel (nullptr);
    }
}

// The button is toggled on, the state in which the look tested above draws its red frame, so an
// empty image shows that this look leaves out the frame as well as the background. The first
// drawing has no text and must be blank.
TEST (ButtonBackground, TransparentLookDrawsNoBackgroundButStillTheText)
{
    AltLookAndFeel_transparentButton lf;
    juce::TextButton button;
    button.setLookAndFeel (&lf);
    button.setSize (80, 24);
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_FALSE (uitest::anyPaintIn (uitest::renderComponent (button), {0, 0, 80, 24}));

    button.setButtonText ("Text");
    // The colour for the on state is the one that applies, because the button is still toggled on.
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff00ff00));
    EXPECT_TRUE (uitest::anyPaintIn (uitest::renderComponent (button), {20, 4, 40, 16}, 100));
    button.setLookAndFeel (nullptr);
}

//==============================================================================
TEST (Fonts, DefaultFaceIsRobotoAndTextFontsAreThirteenPlain)
{
    AltLookAndFeel lf;
    // A font made from a height alone carries the default sans-serif placeholder name, which the
    // look resolves to Roboto. The monospaced request that follows must not be redirected the same
    // way.
    EXPECT_EQ (lf.getTypefaceForFont (juce::Font (13.0f))->getName(), "Roboto");
    EXPECT_NE (lf.getTypefaceForFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 13.0f, 0))->getName(),
               "Roboto");

    juce::TextButton button;
    juce::ComboBox box;
    // The button's height must not influence the font: 10, 24 and 60 all have to give 13.
    for (int height : {10, 24, 60})
    {
        const auto font = lf.getTextButtonFont (button, height);
        EXPECT_FLOAT_EQ (font.getHeight(), 13.0f);
        EXPECT_EQ (font.getStyleFlags(), juce::Font::plain);
        EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    }
    EXPECT_FLOAT_EQ (lf.getComboBoxFont (box).getHeight(), 13.0f);
    EXPECT_EQ (lf.getComboBoxFont (box).getStyleFlags(), juce::Font::plain);
}

//==============================================================================
// The value box of a bar slider has a clear label and a 70 % editor background; other styles take the
// slider's box colours as they are.
TEST (SliderTextBox, ColoursFollowTheSliderAndBarStyles)
{
    AltLookAndFeel_transparentButton lf;
    const auto boxBackground = juce::Colour (0xff203040);

    for (auto style : {juce::Slider::LinearBar, juce::Slider::LinearBarVertical, juce::Slider::LinearVertical,
                       juce::Slider::LinearHorizontal})
    {
        const bool bar = style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical;
        SCOPED_TRACE (bar ? "bar" : "not bar");

        juce::Slider slider (style, juce::Slider::NoTextBox);
        slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xff00fff5));
        slider.setColour (juce::Slider::textBoxBackgroundColourId, boxBackground);
        slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xff112233));
        slider.setColour (juce::Slider::textBoxHighlightColourId, juce::Colour (0x3affffff));

        // The look hands over a new label that the caller owns, hence the unique_ptr.
        std::unique_ptr<juce::Label> label (lf.createSliderTextBox (slider));
        ASSERT_NE (dynamic_cast<AltLookAndFeel_transparentButton::SliderLabelComp*> (label.get()), nullptr);

        EXPECT_FLOAT_EQ (label->getFont().getHeight(), 11.0f);
        EXPECT_EQ (label->getFont().getStyleFlags(), juce::Font::plain);
        EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centred));
        EXPECT_EQ (label->getName(), juce::String());
        EXPECT_EQ (label->getText(), juce::String());
        EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xff00fff5));
        EXPECT_EQ (label->findColour (juce::Label::backgroundColourId),
                   bar ? juce::Colours::transparentBlack : boxBackground);
        EXPECT_EQ (label->findColour (juce::Label::outlineColourId), juce::Colour (0xff112233));
        EXPECT_EQ (label->findColour (juce::TextEditor::textColourId), juce::Colour (0xff00fff5));
        // The TextEditor colours are set on the label, for the editor it opens when its text is
        // edited. For the other styles alpha 1.0 leaves the opaque box colour unchanged.
        EXPECT_EQ (label->findColour (juce::TextEditor::backgroundColourId),
                   boxBackground.withAlpha (bar ? 0.7f : 1.0f));
        EXPECT_EQ (label->findColour (juce::TextEditor::outlineColourId), juce::Colour (0xff112233));
        EXPECT_EQ (label->findColour (juce::TextEditor::highlightColourId), juce::Colour (0x3affffff));
    }
}

// The wheel over the value box does nothing; over the slider itself it moves the value as usual.
TEST (SliderTextBox, WheelOverTheValueBoxNeitherEditsNorReachesTheSlider)
{
    AltLookAndFeel_transparentButton lf;
    uitest::HeadlessWindow window (100, 240);
    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::TextBoxBelow);
    slider.setLookAndFeel (&lf);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, true, 80, 20);
    slider.setRange (-90.0, 10.0, 1.0);
    // Zero lies inside the range, not at either end, so a wheel step in either direction could
    // change the value.
    slider.setValue (0.0);
    slider.setBounds (10, 10, 37, 196);
    window.addAndMakeVisible (slider);

    auto* box = dynamic_cast<AltLookAndFeel_transparentButton::SliderLabelComp*> (slider.getChildComponent (0));
    ASSERT_NE (box, nullptr);

    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 0.5f;
    // Each wheel event gets a later time, since juce::Slider ignores one that carries the same
    // time as the last it handled.
    juce::int64 time = 5000;

    // Moves the pointer first, then sends the wheel event through the window's peer at the same
    // position, the route a real event takes to the component under the pointer.
    const auto wheelAt = [&] (juce::Point<int> p)
    {
        window.movePointerTo (p);
        window.getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, p.toFloat(), time += 100,
                                            wheel);
    };

    // Turns the box's centre from screen into window coordinates, which the pointer and the hit
    // test below both use.
    const auto overBox = box->getScreenBounds().getCentre() - window.getScreenPosition();
    // Without this check the test could pass by turning the wheel over some other spot.
    ASSERT_EQ (window.getComponentAt (overBox), box);
    wheelAt (overBox);
    // By default a JUCE component passes the wheel on to its parent, here the slider, so an
    // unchanged value means that the box kept the event to itself.
    EXPECT_EQ (slider.getValue(), 0.0);

    // The slider covers x 10..46 and y 10..205 with the box at the bottom, so this point is on its
    // centre column and well above the box.
    const auto overSlider = juce::Point<int> (28, 60);
    ASSERT_EQ (window.getComponentAt (overSlider), &slider);
    wheelAt (overSlider);
    // The counterpart to the check over the box: the same wheel movement does change the value
    // here, so the event is known to be delivered.
    EXPECT_NE (slider.getValue(), 0.0);

    window.removeChildComponent (&slider);
    slider.setLookAndFeel (nullptr);
}
