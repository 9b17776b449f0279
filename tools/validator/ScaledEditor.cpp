// quillon_validator --scaled-editor SCALE FORMAT LOCATION SCREENSHOT.png
//
// Opens the plug-in's editor in a real window and gives it the scale a host gives it on a
// high-density screen (AudioProcessorEditor::setScaleFactor on JUCE's hosted editor: for VST3 the
// view's IPlugViewContentScaleSupport::setContentScaleFactor, for LV2 the ui:scaleFactor option).
// Checks that the window is 620 x 305 times the scale, writes a screenshot of it, and drags the
// feedback knob where the scaled window shows it: DelayFeedback must rise. Prints one line per check;
// the exit status is the number of failures.

#include "HostedPlugin.h"
#include "RealWindow.h"

#include <EditorLayout.h>

#include <iostream>

using namespace juce;

int runScaledEditor (float scale, HostedPlugin& plugin, const File& screenshot)
{
    int failures = 0;
    const auto expect = [&failures] (bool ok, const String& what, const String& detail = {})
    {
        std::cout << (ok ? "ok   " : "FAIL ") << what << (detail.isEmpty() ? String() : " (" + detail + ")")
                  << std::endl;
        failures += ok ? 0 : 1;
    };

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    auto instance = plugin.createInstance (sampleRate, blockSize);
    expect (instance != nullptr, "instance created", plugin.getError());
    if (instance == nullptr)
        return failures;

    instance->prepareToPlay (sampleRate, blockSize);
    AudioBuffer<float> audio (2, blockSize);
    MidiBuffer midi;
    const auto process = [&]
    {
        audio.clear();
        midi.clear();
        instance->processBlock (audio, midi);
    };

    AudioProcessorParameter* feedback = nullptr;
    for (auto* p : instance->getParameters())
        if (p->getName (64) == "DelayFeedback")
            feedback = p;
    expect (feedback != nullptr, "DelayFeedback is among the parameters");

    std::unique_ptr<AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    expect (editor != nullptr, "the editor opens");
    if (editor == nullptr || feedback == nullptr)
        return failures;

    editor->setOpaque (true);
    editor->addToDesktop (ComponentPeer::windowHasTitleBar);
    editor->setTopLeftPosition (0, 0);
    editor->setVisible (true);
    // As a host does once it knows the screen the window is on.
    editor->setScaleFactor (scale);

    RealWindow window (*editor, process);
    window.wait (1500);

    const auto width = roundToInt ((float)EditorLayout::editorWidth * scale);
    const auto height = roundToInt ((float)EditorLayout::editorHeight * scale);
    const auto bounds = editor->getScreenBounds();
    expect (std::abs (bounds.getWidth() - width) <= 1 && std::abs (bounds.getHeight() - height) <= 1,
            "the window is 620 x 305 times " + String (scale, 2),
            String (bounds.getWidth()) + " x " + String (bounds.getHeight()));

    const auto shot = window.capture();
    expect (shot.isValid(), "screenshot of the window");
    if (shot.isValid())
    {
        screenshot.deleteFile();
        FileOutputStream out (screenshot);
        PNGImageFormat png;
        expect (out.openedOk() && png.writeImageToStream (shot, out), "screenshot written to " + screenshot.getFullPathName());
    }

    // The feedback knob where the scaled window shows it, dragged up by 40 of its own pixels.
    const auto before = feedback->getValue();
    const auto knob = EditorLayout::sliderDelayFeedback;
    const auto x = roundToInt (knob.centreX() * scale), y = roundToInt (knob.centreY() * scale);
    expect (window.drag (x, y, 0, -roundToInt (40.0f * scale), 8), "xdotool drags the knob at its scaled position");
    window.wait (300);
    const auto after = feedback->getValue();
    expect (after > before + 0.05f, "the drag raised DelayFeedback", String (before, 3) + " -> " + String (after, 3));

    editor.reset();
    window.wait (100);
    instance->releaseResources();
    return failures;
}
