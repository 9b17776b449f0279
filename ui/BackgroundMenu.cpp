// The background menu: what a right-click on the editor's own picture (no control, no panel) offers.

#include "VovadarIzadAudioProcessorEditor.h"

juce::PopupMenu VovadarIzadAudioProcessorEditor::createBackgroundMenu()
{
    juce::PopupMenu menu;
    juce::Component::SafePointer<VovadarIzadAudioProcessorEditor> editor (this);

    const auto current = getZoomPercent();
    for (const auto percent : EditorScale::zoomSteps)
        menu.addItem (TRANS ("Zoom") + " " + juce::String (percent) + " %", true, percent == current,
                      [editor, percent]
                      {
                          if (editor != nullptr)
                              editor->setZoomPercent (percent, true);
                      });

    return menu;
}

void VovadarIzadAudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    // Only the editor's own area: a click on a control or a panel is theirs.
    if (!event.mods.isPopupMenu() || event.eventComponent != this)
        return;

    createBackgroundMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition());
}
