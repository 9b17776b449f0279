/*
 * Paints the editor's buttons, combo boxes and sliders with vector shapes, plus one thumb picture
 * from the embedded resources. The constructor sets the default colours, which the paint methods
 * read back through findColour or receive as arguments, so a colour set on a single component
 * still wins. What is drawn depends on the component's state at that moment: isLearnTarget decides
 * whether the linear slider turns red and whether drawLearnCorners draws at all. Knob frames take
 * a separate path, in which filmStripFrame turns a proportion into a frame index before
 * EditorScale draws it.
 */
#include "AltLookAndFeel.h"

#include "EmbeddedResources.h"

#include <cmath>

// Initialised at run time, in no fixed order against statics of other source files; code running
// that early can use the constexpr learnHighlightArgb instead.
const juce::Colour AltLookAndFeel::learnHighlightColour{AltLookAndFeel::learnHighlightArgb};

AltLookAndFeel::AltLookAndFeel()
{
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff000000));
    setColour (juce::ComboBox::buttonColourId, juce::Colour (0xff000000));
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0xfff5f5f5));
    setColour (juce::ComboBox::arrowColourId, juce::Colour (0xffffffff));
    setColour (juce::ComboBox::textColourId, juce::Colour (0xffffffff));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xffe10037));
    // On and off share one fill, so a toggled button is told apart by the red frame from
    // drawButtonBackground.
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xffffffff));
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffffffff));
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffffff));
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xffffffff));
}

juce::Typeface::Ptr AltLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Only the face name is tested, so bold or italic text in the default face gets the regular
    // file too. Fonts that name another face go to the base class.
    if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
        return juce::Typeface::createSystemTypefaceFor (EmbeddedResources::RobotoRegular_ttf,
                                                        (size_t)EmbeddedResources::RobotoRegular_ttfSize);

    return juce::LookAndFeel_V3::getTypefaceForFont (font);
}

//==============================================================================
void AltLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                           const juce::Colour& backgroundColour, bool isMouseOverButton,
                                           bool isButtonDown)
{
    // Saturation has no effect on greys: the constructor's white stays white with or without
    // focus, and only its alpha changes, to 0.9 when enabled or 0.5 when disabled.
    auto baseColour = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                          .withMultipliedAlpha (button.isEnabled() ? 0.9f : 0.5f);

    // Pressed is tested first because a pressed button usually has the mouse over it as well.
    if (isButtonDown)
        baseColour = baseColour.contrasting (0.2f);
    else if (isMouseOverButton)
        baseColour = baseColour.contrasting (0.1f);

    // One pixel less than the button, to go with the 0.5 inset below: at 40 wide the outline runs
    // from 0.5 to 39.5, and its 1-pixel stroke fills 0 to 40 without being clipped.
    const auto width = (float)button.getWidth() - 1.0f;
    const auto height = (float)button.getHeight() - 1.0f;

    // Also keeps a zero height from drawButtonShape, which divides by it.
    if (width > 0.0f && height > 0.0f)
    {
        const bool left = button.isConnectedOnLeft();
        const bool right = button.isConnectedOnRight();
        const bool top = button.isConnectedOnTop();
        const bool bottom = button.isConnectedOnBottom();

        // A corner is rounded only if neither side meeting there is connected: a button joined on
        // its left gets two square left corners, so a row of buttons looks continuous.
        juce::Path outline;
        outline.addRoundedRectangle (0.5f, 0.5f, width, height, 4.0f, 4.0f, !(left || top), !(right || top),
                                     !(left || bottom), !(right || bottom));
        drawButtonShape (g, outline, baseColour, height);
    }

    // Also what marks the options panel's learn button while learning is on; drawn for any size.
    if (button.getToggleState())
    {
        g.setColour (learnHighlightColour.withAlpha (0.9f));
        g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float)button.getWidth(), (float)button.getHeight()), 1.0f);
    }
}

void AltLookAndFeel::drawButtonShape (juce::Graphics& g, const juce::Path& outline, juce::Colour baseColour,
                                      float height)
{
    const auto brightness = baseColour.getBrightness();
    const auto alpha = baseColour.getFloatAlpha();

    g.setGradientFill (
        juce::ColourGradient (baseColour.brighter (0.2f), 0.0f, 0.0f, baseColour.darker (0.25f), 0.0f, height, false));
    g.fillPath (outline);

    // Squaring the brightness fades the highlight quickly on darker buttons: at alpha 0.9,
    // brightness 1 gives 0.36 and brightness 0.5 gives 0.09.
    g.setColour (juce::Colours::white.withAlpha (0.4f * alpha * brightness * brightness));
    // Moves the outline down a pixel, then shrinks it vertically so that the highlight falls
    // inside the border at both ends. With height 20 the factor is 0.92: the top edge goes from
    // 0.5 to 1.38 and the bottom from 20.5 to 19.78. Height must not be zero.
    g.strokePath (outline, juce::PathStrokeType (1.0f),
                  juce::AffineTransform::translation (0.0f, 1.0f).scaled (1.0f, (height - 1.6f) / height));

    g.setColour (juce::Colour (0xffffffff));
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}

juce::Font AltLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return juce::Font (buttonFontHeight, juce::Font::plain);
}

//==============================================================================
void AltLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int buttonX, int buttonY,
                                   int buttonW, int buttonH, juce::ComboBox& box)
{
    g.fillAll (box.findColour (juce::ComboBox::backgroundColourId));

    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float)width, (float)height), 1.0f);

    const auto bx = (float)buttonX;
    const auto by = (float)buttonY;
    const auto bw = (float)buttonW;
    const auto bh = (float)buttonH;

    juce::Path arrows;
    // Two triangles pointing up and down, with a gap of a tenth of the height between them. In a
    // 20 by 20 button area at the origin, the upper one has its tip at (10, 5) and its base at y
    // 9; the lower one has its base at y 11 and its tip at (10, 15).
    arrows.addTriangle (bx + bw * 0.5f, by + bh * (0.45f - 0.2f), bx + bw * 0.7f, by + bh * 0.45f, bx + bw * 0.3f,
                        by + bh * 0.45f);
    arrows.addTriangle (bx + bw * 0.5f, by + bh * 0.75f, bx + bw * 0.7f, by + bh * 0.55f, bx + bw * 0.3f,
                        by + bh * 0.55f);

    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withMultipliedAlpha (0.7f));
    g.fillPath (arrows);
}

juce::Font AltLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return juce::Font (buttonFontHeight, juce::Font::plain);
}

//==============================================================================
bool AltLookAndFeel::isLearnTarget (juce::Slider& slider)
{
    // Also the control armed from its menu, while the pointer is elsewhere.
    return (slider.isMouseOverOrDragging() || (bool)slider.getProperties().getWithDefault ("midiLearnArmed", false)) &&
           slider.isEnabled() &&
           (bool)slider.getProperties().getWithDefault ("midiLearnOn", juce::var());
}

void AltLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float,
                                       float, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    g.fillAll (slider.findColour (juce::Slider::backgroundColourId));

    // The two- and three-value styles count as horizontal, but their minimum and maximum positions
    // are ignored, so one thumb is drawn.
    const bool horizontal = style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearBar ||
                            style == juce::Slider::TwoValueHorizontal || style == juce::Slider::ThreeValueHorizontal;

    const auto fx = (float)x;
    const auto fy = (float)y;
    const auto fw = (float)width;
    const auto fh = (float)height;

    juce::Path path;

    // sliderPos is a pixel coordinate, not a proportion. The horizontal line runs from the left
    // edge to the thumb. The vertical one runs from the thumb down to height + 13 wherever the
    // thumb is: with height 100 and the thumb at 40 it is 73 long and ends at 113.
    if (horizontal)
        path.addRectangle (fx, fy + fh * 0.5f, sliderPos - fx, 1.0f);
    else
        path.addRectangle (fx + fw * 0.5f, sliderPos, 1.0f, fh + 12.0f + 1.0f - sliderPos);

    // This colour stays set for the disc behind the thumb, so both turn red on a learn target.
    const auto colour = isLearnTarget (slider) ? learnHighlightColour : slider.findColour (juce::Slider::trackColourId);
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (1.0f));

    const auto centreX = horizontal ? sliderPos : fx + fw * 0.5f;
    const auto centreY = horizontal ? fy + fh * 0.5f : sliderPos;

    // Without clearing, the fill below would include the track's rectangle again.
    path.clear();
    path.addEllipse (centreX - 5.75f, centreY - 5.75f, 11.5f, 11.5f);
    g.fillPath (path);

    const auto thumb = juce::ImageCache::getFromMemory (EmbeddedResources::Bouton_slider_png,
                                                        EmbeddedResources::Bouton_slider_pngSize);
    // Centres the 20-pixel thumb on the position, then shifts it 2 down, and 1 right when
    // vertical: a vertical centre of (50, 40) puts its top-left corner at (41, 32).
    const auto thumbX = (int)(centreX - 10.0f) + (horizontal ? 0 : 1);
    const auto thumbY = (int)(centreY - 10.0f + 2.0f);
    EditorScale::drawPicture (g, EditorScale::Picture::sliderThumb, thumb, {thumbX, thumbY, 20, 20}, thumb.getBounds());
}

// The area's x and y are ignored, so the marks start at the graphics origin and the right-hand
// ones sit 2 pixels beyond the given width.
void AltLookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int width, int height, float, float, float,
                                       juce::Slider& slider)
{
    // Only the mode knob is drawn here, and it has no image: it exists to be pointed at while learning.
    drawLearnCorners (g, slider, (float)width + 2.0f, (float)height, 8.0f);
}

void AltLookAndFeel::drawLearnCorners (juce::Graphics& g, juce::Slider& slider, float right, float height, float arm)
{
    if (!isLearnTarget (slider))
        return;

    juce::Path corners;
    const auto add = [&corners] (float x0, float y0, float x1, float y1)
    { corners.addLineSegment (juce::Line<float> (x0, y0, x1, y1), 1.0f); };

    // Each corner takes two segments that meet at its point. With right 72 and arm 8, the top
    // right mark goes from (72, 8) to (72, 0) and on to (64, 0).
    add (0.0f, arm, 0.0f, 0.0f);
    add (0.0f, 0.0f, arm, 0.0f);
    add (right, arm, right, 0.0f);
    add (right, 0.0f, right - arm, 0.0f);
    add (right, height - arm, right, height);
    add (right, height, right - arm, height);
    add (0.0f, height - arm, 0.0f, height);
    add (0.0f, height, arm, height);

    g.setColour (learnHighlightColour.withAlpha (0.9f));
    g.strokePath (corners, juce::PathStrokeType (1.0f));
}

//==============================================================================
int AltLookAndFeel::filmStripFrame (float sliderPosProportional) noexcept
{
    constexpr auto lastFrame = knobFrameCount - 1;

    // Written so that NaN fails both tests' complements and lands on the first frame.
    if (!(sliderPosProportional > 0.0f))
        return 0;

    if (!(sliderPosProportional < 1.0f))
        return lastFrame;

    // Rounding down reserves the last frame for a full 1.0: with 127 frames, 0.5 gives frame 63
    // and 0.999 gives 125, not 126.
    return juce::jmin (lastFrame, (int)std::floor (sliderPosProportional * (float)lastFrame));
}

void AltLookAndFeel::drawFilmStripFrame (juce::Graphics& g, EditorScale::Knob knob, int width, int height,
                                         float sliderPosProportional)
{
    EditorScale::drawKnobFrame (g, knob, filmStripFrame (sliderPosProportional), width, height);
}
