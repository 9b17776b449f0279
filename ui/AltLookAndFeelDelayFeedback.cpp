/*
 * Paints the knob as the strip frame matching the slider's proportional position, then the learn
 * corners, which the frame would otherwise cover.
 */
#include "AltLookAndFeelDelayFeedback.h"

void AltLookAndFeelDelayFeedback::drawRotarySlider (juce::Graphics& g, int, int, int width, int height,
                                                    float sliderPosProportional, float, float, juce::Slider& slider)
{
    drawFilmStripFrame (g, EditorScale::Knob::delayFeedback, width, height, sliderPosProportional);
    drawLearnCorners (g, slider, (float)width, (float)height, 5.0f);
}
