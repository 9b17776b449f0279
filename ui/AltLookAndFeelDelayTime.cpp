/*
 * The slider's proportional position selects the strip frame; the learn corners follow because
 * they must lie over the frame.
 */
#include "AltLookAndFeelDelayTime.h"

void AltLookAndFeelDelayTime::drawRotarySlider (juce::Graphics& g, int, int, int width, int height,
                                                float sliderPosProportional, float, float, juce::Slider& slider)
{
    drawFilmStripFrame (g, EditorScale::Knob::delayTime, width, height, sliderPosProportional);
    drawLearnCorners (g, slider, (float)width, (float)height, 5.0f);
}
