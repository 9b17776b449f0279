#include "AltLookAndFeelDelayFeedback.h"

#include "EmbeddedResources.h"

void AltLookAndFeelDelayFeedback::drawRotarySlider (juce::Graphics& g, int, int, int width, int height,
                                                    float sliderPosProportional, float, float, juce::Slider& slider)
{
    const auto strip = juce::ImageCache::getFromMemory (EmbeddedResources::bouton_Fdback_png,
                                                        EmbeddedResources::bouton_Fdback_pngSize);
    drawFilmStripFrame (g, strip, width, height, sliderPosProportional);
    drawLearnCorners (g, slider, (float)width, (float)height, 5.0f);
}
