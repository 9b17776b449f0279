// One paint of each of the editor's busiest components into an image, with JUCE's software renderer
// as the editor's 50 ms timer repaints them: the oscilloscope with a full feed at the editor's size,
// a film-strip knob at 70 x 70 and a linear slider.

#include "BenchCounters.h"

#include "AltLookAndFeel.h"
#include "AltLookAndFeelDelayTime.h"
#include "EditorLayout.h"
#include "Oscillo.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
void paintRepeatedly (benchmark::State& state, juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    component.paintEntireComponent (g, false); // first paint decodes the images into the cache

    const double start = threadCpuSeconds();
    for (auto _ : state)
    {
        component.paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }

    setPaintCounters (state, start);
}

void oscilloscope (benchmark::State& state)
{
    Oscillo::Feed feed;
    std::array<float, VovadarIzadAudioProcessor::scopeSize> left{}, right{};
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = 0.8f * std::sin (0.05f * (float)i);
        right[i] = 0.6f * std::sin (0.13f * (float)i + 1.0f);
    }
    feed[0].write (left.data(), (int)left.size());
    feed[1].write (right.data(), (int)right.size());

    Oscillo view (&feed, VovadarIzadAudioProcessor::scopeSize);
    view.setSize (EditorLayout::oscillo.w, EditorLayout::oscillo.h);
    paintRepeatedly (state, view);
}

void filmStripKnob (benchmark::State& state)
{
    AltLookAndFeelDelayTime look;
    juce::Slider knob (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    knob.setLookAndFeel (&look);
    knob.setRange (0.1, 1.0, 0.001);
    knob.setValue (0.55);
    knob.setSize (EditorLayout::sliderDelayTime.w, EditorLayout::sliderDelayTime.h);
    paintRepeatedly (state, knob);
    knob.setLookAndFeel (nullptr);
}

void linearSlider (benchmark::State& state)
{
    AltLookAndFeel look;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&look);
    slider.setRange (0.0, 100.0, 1.0);
    slider.setValue (40.0);
    slider.setColour (juce::Slider::trackColourId, juce::Colour (EditorLayout::Colours::balanceTrack));
    slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0x00ffffff));
    slider.setSize (EditorLayout::sliderBalance.w, EditorLayout::sliderBalance.h);
    paintRepeatedly (state, slider);
    slider.setLookAndFeel (nullptr);
}
} // namespace

BENCHMARK (oscilloscope)->Name ("paint/oscilloscope")->Unit (benchmark::kMicrosecond);
BENCHMARK (filmStripKnob)->Name ("paint/filmStripKnob")->Unit (benchmark::kMicrosecond);
BENCHMARK (linearSlider)->Name ("paint/linearSlider")->Unit (benchmark::kMicrosecond);

// Components need the message manager, which main() keeps for the whole run and shuts down before it
// returns: JUCE's shutdown deletes objects that the run created, so it must not wait for the static
// destructors at exit, by which time some of what they use is gone.
int main (int argc, char** argv)
{
    // No X display is opened (the name has no colon): painting into an image needs none, and a display
    // that went away during the run would end it.
    setenv ("DISPLAY", "no-display", 1);
    juce::ScopedJuceInitialiser_GUI gui;

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
