/*
 * Builds a panel from a picture, a title label, a link and a transparent button that covers the
 * whole area. The constructor sets up the children first and then sets the size, which makes JUCE
 * call resized() to place them. A click on the covering button reaches buttonClicked(), which
 * hides the panel.
 */
#include "WelcomeGUI.h"

#include "AboutArt.h"
#include "EditorLayout.h"
#include "EditorScale.h"

namespace
{
const char* const websiteAddress = QUILLON_WEBSITE;

// Copies the layout's plain bounds field by field, so resized() can hand them to JUCE components.
juce::Rectangle<int> toRectangle (EditorLayout::Bounds b)
{
    return {b.x, b.y, b.w, b.h};
}
} // namespace

WelcomeGUI::WelcomeGUI()
    : labelTitle ("labelTitle", TRANS ("QUILLON v1.1")), closeButton ("closeButton"),
      linkButton (TRANS (juce::URL (websiteAddress).getDomain()), juce::URL (websiteAddress))
{
    addAndMakeVisible (labelTitle);
    labelTitle.setFont (juce::Font (20.0f, juce::Font::plain));
    labelTitle.setJustificationType (juce::Justification::centred);
    labelTitle.setEditable (false, false, false);
    labelTitle.setColour (juce::Label::textColourId, juce::Colour (EditorLayout::Colours::aboutTitleText));
    labelTitle.setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    labelTitle.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));

    addAndMakeVisible (closeButton);
    closeButton.setButtonText ({});
    closeButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight |
                                   juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
    closeButton.addListener (this);
    // Zero alpha in both button states lets the picture painted behind the button show through.
    closeButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0x00ffffff));
    closeButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00ffffff));

    // Added after the close button, so it lies in front and gets its own clicks. The title was
    // added earlier and lies behind, so a click on it closes the panel.
    addAndMakeVisible (linkButton);
    linkButton.setTooltip (TRANS (websiteAddress));
    linkButton.setButtonText (TRANS (juce::URL (websiteAddress).getDomain()));
    linkButton.setColour (juce::HyperlinkButton::textColourId, juce::Colour (EditorLayout::Colours::linkText));

    cardImage = juce::ImageCache::getFromMemory (AboutArt::aboutCard_png, AboutArt::aboutCard_pngSize);

    setSize (EditorLayout::aboutPanel.w, EditorLayout::aboutPanel.h);

    closeButton.setLookAndFeel (&panelLookAndFeel);

    linkButton.setFont (juce::Font (14.0f, juce::Font::plain), true, juce::Justification::horizontallyCentred);
}

WelcomeGUI::~WelcomeGUI() = default;

void WelcomeGUI::paint (juce::Graphics& g)
{
    // JUCE applies the current colour's opacity to images too, so an opaque colour is set before
    // drawing.
    g.setColour (juce::Colours::black);
    const auto card = EditorLayout::aboutCard;
    EditorScale::drawPicture (g, EditorScale::Picture::aboutCard, cardImage, {card.x, card.y, card.w, card.h},
                              cardImage.getBounds());
}

void WelcomeGUI::resized()
{
    labelTitle.setBounds (toRectangle (EditorLayout::aboutTitle));
    closeButton.setBounds (0, 0, EditorLayout::aboutPanel.w, EditorLayout::aboutPanel.h);
    linkButton.setBounds (toRectangle (EditorLayout::aboutLink));
}

void WelcomeGUI::buttonClicked (juce::Button* button)
{
    // Hiding keeps the object and its children alive, so the panel can be made visible again.
    if (button == &closeButton)
        setVisible (false);
}
