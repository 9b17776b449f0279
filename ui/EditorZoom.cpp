// The editor's zoom: the remembered size of a new window, the menu's and the host's resizing, and
// the children scaled to the editor's size.

#include "VovadarIzadAudioProcessorEditor.h"

#include "EditorLayout.h"
#include "ZoomSettings.h"

namespace
{
juce::Point<int> sizeAt (float zoom)
{
    return {juce::roundToInt ((float)EditorLayout::editorWidth * zoom),
            juce::roundToInt ((float)EditorLayout::editorHeight * zoom)};
}
} // namespace

void VovadarIzadAudioProcessorEditor::setUpZoom()
{
    // Hosts may resize the window by its corner, keeping the picture's proportions, between 100 and
    // 200 %. Not the Standalone application: its window would take a resizing frame around the
    // editor; there the menu zooms.
    if (audioProcessor.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
    {
        const auto largest = sizeAt ((float)EditorScale::maximumZoom / 100.0f);
        setResizable (true, false);
        setResizeLimits (EditorLayout::editorWidth, EditorLayout::editorHeight, largest.x, largest.y);
        getConstrainer()->setFixedAspectRatio ((double)EditorLayout::editorWidth /
                                               (double)EditorLayout::editorHeight);
    }

    setZoomPercent (ZoomSettings::read(), false);

    if (zoom > 1.0f)
        prefetchHighResolutionArt();
}

void VovadarIzadAudioProcessorEditor::setScaleFactor (float newScale)
{
    juce::AudioProcessorEditor::setScaleFactor (newScale);
    if (newScale > 1.0f)
        prefetchHighResolutionArt();
}

void VovadarIzadAudioProcessorEditor::prefetchHighResolutionArt()
{
    // A window drawn at more than 100 % takes everything from the 2x art from its first paint on:
    // its background and the knobs' frames are decoded on a thread of their own meanwhile.
    highResolutionArt->prefetch (audioProcessor.guiIndex.load (std::memory_order_relaxed) == 1
                                     ? EditorScale::Picture::backgroundFlat
                                     : EditorScale::Picture::backgroundPhoto,
                                 AltLookAndFeel::filmStripFrame (audioProcessor.getParameter (0)),
                                 AltLookAndFeel::filmStripFrame (audioProcessor.getParameter (1)));
}

int VovadarIzadAudioProcessorEditor::getZoomPercent() const noexcept
{
    return juce::roundToInt (zoom * 100.0f);
}

void VovadarIzadAudioProcessorEditor::setZoomPercent (int percent, bool remember)
{
    percent = juce::jlimit (EditorScale::minimumZoom, EditorScale::maximumZoom, percent);
    const auto size = sizeAt ((float)percent / 100.0f);
    setSize (size.x, size.y);

    if (remember)
    {
        ZoomSettings::write (percent);
        // Back at 100 % the knobs are drawn from the 1x strips again: have them ready.
        if (percent == EditorScale::minimumZoom)
            knobStrips->makeReady();
    }
}

void VovadarIzadAudioProcessorEditor::scaleChildrenToZoom()
{
    // The zoom follows the width, whoever set it: this editor or the host's window corner.
    zoom = juce::jlimit ((float)EditorScale::minimumZoom / 100.0f, (float)EditorScale::maximumZoom / 100.0f,
                         (float)getWidth() / (float)EditorLayout::editorWidth);
    if (std::abs (zoom - 1.0f) < 1.0e-4f)
        zoom = 1.0f;

    // Each child keeps its 100 % bounds and is scaled about the editor's origin, so everything
    // (drawing, text, mouse hits) lands where the zoomed picture shows it.
    const auto transform = zoom == 1.0f ? juce::AffineTransform() : juce::AffineTransform::scale (zoom);
    for (auto* child : getChildren())
        child->setTransform (transform);
}
