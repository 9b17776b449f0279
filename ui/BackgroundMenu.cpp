// The background menu: what a right-click on the editor's own picture (no control, no panel) offers.

#include "VovadarIzadAudioProcessorEditor.h"

#include "FactoryPresets.h"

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

    menu.addSeparator();

    // The factory presets, one submenu per category. Choosing one is the user's own change of the
    // nine parameters, announced to the host like a move of each control.
    juce::PopupMenu presetsMenu;
    for (const auto& category : quillon::presets::categories())
    {
        juce::PopupMenu categoryMenu;
        for (const auto* preset = quillon::presets::begin(); preset != quillon::presets::end(); ++preset)
            if (category == preset->category)
                categoryMenu.addItem (preset->name,
                                      [editor, preset]
                                      {
                                          if (editor != nullptr)
                                              quillon::presets::applyAsGestures (*preset, editor->audioProcessor);
                                      });
        presetsMenu.addSubMenu (category, categoryMenu);
    }
    menu.addSubMenu (TRANS ("Presets"), presetsMenu);

    return menu;
}

void VovadarIzadAudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    // Only the editor's own area: a click on a control or a panel is theirs.
    if (!event.mods.isPopupMenu() || event.eventComponent != this)
        return;

    createBackgroundMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition());
}
