// The editor at the user's zoom and at a host's scale: the size a new window opens at, the background
// menu that changes it, the controls under the pointer at their scaled places, and the 2x artwork:
// decoded only for what a high-resolution window shows, the same picture as the 1x art, and sharper
// than the 1x picture enlarged. The user's settings live in the test's own HOME (with-xvfb.sh).

#include "EditorHarness.h"

#include "EditorLayout.h"
#include "ImageDetail.h"
#include "ZoomSettings.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace editor_testing;
using Editor = VovadarIzadAudioProcessorEditor;
namespace P = quillon::parameters;

namespace
{
juce::Rectangle<int> scaled (EditorLayout::Bounds b, double zoom)
{
    return juce::Rectangle<double> (b.x, b.y, b.w, b.h).transformedBy (juce::AffineTransform::scale ((float)zoom))
        .getSmallestIntegerContainer();
}

void rightClick (juce::Component& window, juce::Point<float> p)
{
    auto* peer = window.getPeer();
    const auto time = juce::Time::currentTimeMillis();
    juce::Desktop::setMousePosition (window.localPointToGlobal (p).roundToInt());
    using Source = juce::MouseInputSource;
    peer->handleMouseEvent (Source::InputSourceType::mouse, p, {}, Source::defaultPressure,
                            Source::defaultOrientation, time);
    peer->handleMouseEvent (Source::InputSourceType::mouse, p, juce::ModifierKeys::rightButtonModifier,
                            Source::defaultPressure, Source::defaultOrientation, time + 30);
    peer->handleMouseEvent (Source::InputSourceType::mouse, p, {}, Source::defaultPressure,
                            Source::defaultOrientation, time + 60);
}

struct MenuItem
{
    juce::String text;
    bool ticked;
    std::function<void()> action;
};

std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (!item.isSeparator && item.subMenu == nullptr)
            items.push_back ({item.text, item.isTicked, item.action});
    }
    return items;
}
} // namespace

//==============================================================================
// A new window opens at the remembered zoom, 620 x 305 times it, with every control at its scaled
// place; a missing or damaged setting opens it at 100 %.
TEST (EditorZoom, OpensAtTheRememberedZoomWithEveryControlScaled)
{
    auto processor = makeProcessor();
    const auto file = ZoomSettings::defaultFile();
    ASSERT_TRUE (file.getFullPathName().startsWith (juce::File ("~").getFullPathName()))
        << "the test must not touch the user's settings: " << file.getFullPathName();

    for (const auto percent : EditorScale::zoomSteps)
    {
        ASSERT_TRUE (ZoomSettings::write (percent, file));
        Editor editor (*processor);
        const auto zoom = percent / 100.0;
        SCOPED_TRACE (percent);
        EXPECT_EQ (editor.getZoomPercent(), percent);
        EXPECT_EQ (editor.getWidth(), juce::roundToInt (620 * zoom));
        EXPECT_EQ (editor.getHeight(), juce::roundToInt (305 * zoom));

        const std::pair<juce::Component*, EditorLayout::Bounds> controls[] = {
            {editor.sliderDelayFeedback.get(), EditorLayout::sliderDelayFeedback},
            {editor.sliderGain.get(), EditorLayout::sliderGain},
            {editor.buttonModeSync.get(), EditorLayout::buttonModeSync},
            {editor.buttonEngrenage.get(), EditorLayout::buttonEngrenage},
            {editor.labelDelayTime.get(), EditorLayout::labelDelayTime}};
        for (const auto& [control, bounds] : controls)
            EXPECT_EQ (editor.getLocalArea (control, control->getLocalBounds()), scaled (bounds, zoom))
                << control->getName();
    }

    file.replaceWithText ("damaged");
    Editor editor (*processor);
    EXPECT_EQ (editor.getZoomPercent(), 100);
    EXPECT_EQ (editor.getWidth(), 620);
    file.deleteFile();
}

// The background menu lists the five steps with the current one ticked; choosing one resizes the
// window, is remembered for the next window, and leaves the plug-in's saved state as it was.
TEST (EditorZoom, TheBackgroundMenuChangesAndRemembersTheZoom)
{
    auto processor = makeProcessor();
    const auto file = ZoomSettings::defaultFile();
    ASSERT_TRUE (ZoomSettings::write (125, file));
    juce::MemoryBlock stateBefore;
    processor->getStateInformation (stateBefore);

    {
        Editor editor (*processor);
        const auto items = itemsOf (editor.createBackgroundMenu());
        ASSERT_EQ (items.size(), EditorScale::zoomSteps.size());
        for (size_t i = 0; i < items.size(); ++i)
        {
            EXPECT_EQ (items[i].text, "Zoom " + juce::String (EditorScale::zoomSteps[i]) + " %");
            EXPECT_EQ (items[i].ticked, EditorScale::zoomSteps[i] == 125) << items[i].text;
        }

        items[3].action(); // "Zoom 175 %"
        EXPECT_EQ (editor.getWidth(), 1085);
        EXPECT_EQ (editor.getHeight(), 534);
        EXPECT_EQ (ZoomSettings::read (file), 175);
        EXPECT_TRUE (itemsOf (editor.createBackgroundMenu())[3].ticked);
    }

    Editor next (*processor);
    EXPECT_EQ (next.getZoomPercent(), 175);

    juce::MemoryBlock stateAfter;
    processor->getStateInformation (stateAfter);
    EXPECT_TRUE (stateAfter == stateBefore) << "the zoom must not enter the saved state";
    file.deleteFile();
}

// A right-click on the picture itself opens the menu; the host's window corner may resize the window
// only at the picture's proportions, between 100 and 200 %.
TEST (EditorZoom, RightClickOnTheBackgroundOpensTheMenuAndTheCornerKeepsTheProportions)
{
    auto processor = makeProcessor();
    ZoomSettings::defaultFile().deleteFile();
    Editor editor (*processor);
    showOnDesktop (editor);

    // The tape window between the sliders and the knobs: background, no control.
    rightClick (editor, {245.0f, 160.0f});
    runMessageLoop (200);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "no menu opened";
    runMessageLoop (100);

    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_TRUE (editor.isResizable());
    for (const auto& [asked, expectedWidth] : {std::pair{juce::Rectangle<int> (0, 0, 930, 300), 930},
                                               std::pair{juce::Rectangle<int> (0, 0, 3000, 3000), 1240},
                                               std::pair{juce::Rectangle<int> (0, 0, 100, 50), 620}})
    {
        auto bounds = asked;
        constrainer->checkBounds (bounds, editor.getBounds(), {}, false, false, true, true);
        EXPECT_EQ (bounds.getWidth(), expectedWidth) << asked.toString();
        EXPECT_NEAR (bounds.getHeight(), expectedWidth * 305.0 / 620.0, 1.0) << asked.toString();
    }

    // What a host's corner does: a new size; the editor follows it with its zoom.
    editor.setSize (930, 458);
    EXPECT_EQ (editor.getZoomPercent(), 150);
    EXPECT_EQ (editor.getLocalArea (editor.sliderDelayFeedback.get(), editor.sliderDelayFeedback->getLocalBounds()),
               scaled (EditorLayout::sliderDelayFeedback, 1.5));
}

// A drag where the zoomed window shows the feedback knob turns it, as at 100 %.
TEST (EditorZoom, TheFeedbackKnobAnswersAtItsScaledPlace)
{
    auto processor = makeProcessor();
    for (const auto percent : {150, 200})
    {
        SCOPED_TRACE (percent);
        ASSERT_TRUE (ZoomSettings::write (percent, ZoomSettings::defaultFile()));
        processor->setParameter (P::delayFeedback, 0.5f);
        Editor editor (*processor);
        showOnDesktop (editor);
        editor.timerCallback();
        const auto zoom = (float)percent / 100.0f;
        const juce::Point<float> centre (EditorLayout::sliderDelayFeedback.centreX() * zoom,
                                         EditorLayout::sliderDelayFeedback.centreY() * zoom);
        Mouse mouse (editor);
        mouse.drag (centre, centre.translated (0.0f, -40.0f * zoom), 8);
        runMessageLoop (60);
        EXPECT_GT (processor->getParameter (P::delayFeedback), 0.55f);
    }
    ZoomSettings::defaultFile().deleteFile();
}

//==============================================================================
// At 100 % nothing of the 2x art is decoded. At a host scale of 2 exactly the pictures the window
// shows are: the background, one part of each knob strip, the slider thumb, the gear, three dark
// mode buttons and the lit one.
TEST (EditorHighResolution, DecodesOnlyThePicturesTheWindowShows)
{
    auto processor = makeProcessor();
    ZoomSettings::defaultFile().deleteFile();
    Editor editor (*processor);
    editor.timerCallback();
    editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (editor.highResolutionArt->decodedCount(), 0);

    editor.createComponentSnapshot (editor.getLocalBounds(), true, 2.0f);
    EXPECT_EQ (editor.highResolutionArt->decodedCount(), 1 + 2 + 1 + 1 + 4);

    // Drawn again: nothing more to decode.
    editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.5f);
    EXPECT_EQ (editor.highResolutionArt->decodedCount(), 1 + 2 + 1 + 1 + 4);
}

// A plug-in front's processor starts decoding, before any window, the 2x pictures the first window
// will show (the background and the knobs' parts) only when the user's remembered zoom is above
// 100 %; at 100 % nothing of the 2x art is decoded.
TEST (EditorHighResolution, APluginDecodesTheTwoTimesArtAheadOnlyForAZoomedUser)
{
    const auto file = ZoomSettings::defaultFile();
    for (const int percent : {100, 200})
    {
        SCOPED_TRACE (percent);
        ASSERT_TRUE (ZoomSettings::write (percent, file));
        juce::SharedResourcePointer<EditorScale::HighResolutionArt> art; // this run's own instance
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
        auto processor = std::make_unique<VovadarIzadAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        const auto expected = percent > 100 ? 3 : 0;
        for (int waited = 0; waited < 5000 && art->decodedCount() < expected; waited += 10)
            juce::Thread::sleep (10);
        juce::Thread::sleep (100); // and nothing more comes
        EXPECT_EQ (art->decodedCount(), expected);
        processor.reset();
    }
    file.deleteFile();
}

// Drawn at 2x, the window is the same picture as at 1x (halved again, it stays close to the 1x
// window) but carries real detail: far more energy near the Nyquist frequency than the 1x window
// enlarged. Both backgrounds; at zoom 200 % as at a host scale of 2.
TEST (EditorHighResolution, TwoTimesIsTheSamePictureAndSharperThanOneTimesEnlarged)
{
    auto processor = makeProcessor();
    for (const int variant : {0, 1})
    {
        SCOPED_TRACE (variant);
        processor->guiIndex.store (variant);
        ZoomSettings::defaultFile().deleteFile();
        Editor atOne (*processor);
        atOne.timerCallback();
        const auto one = atOne.createComponentSnapshot (atOne.getLocalBounds(), true, 1.0f);
        const auto host2 = atOne.createComponentSnapshot (atOne.getLocalBounds(), true, 2.0f);

        ASSERT_TRUE (ZoomSettings::write (200, ZoomSettings::defaultFile()));
        Editor atTwo (*processor);
        atTwo.timerCallback();
        const auto zoom2 = atTwo.createComponentSnapshot (atTwo.getLocalBounds(), true, 1.0f);
        ASSERT_EQ (zoom2.getWidth(), 1240);

        for (const auto& two : {host2, zoom2})
        {
            const auto sharp = image_detail::laplacianEnergy (two);
            const auto stretched = image_detail::laplacianEnergy (image_detail::resampled (one, 1240, 610));
            EXPECT_GT (sharp, 2.0 * stretched) << sharp << " against " << stretched;

            // Halved: within a few levels of the 1x window on average.
            const auto halved = image_detail::grey (image_detail::resampled (two, 620, 305));
            const auto reference = image_detail::grey (one);
            double difference = 0.0;
            for (size_t i = 0; i < halved.size(); ++i)
                difference += (double)std::abs (halved[i] - reference[i]);
            EXPECT_LT (difference / (double)halved.size(), 0.03);
        }
    }
    ZoomSettings::defaultFile().deleteFile();
}
