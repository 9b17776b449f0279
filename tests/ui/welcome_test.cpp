#include "UiTestSupport.h"

#include "WelcomeGUI.h"

namespace
{
// The about panel over a stand-in editor with controls of its own underneath.
struct PanelOverEditor
{
    PanelOverEditor() : window (620, 305)
    {
        underneathButton.setBounds (10, 10, 100, 30);
        underneathSlider.setBounds (48, 47, 142, 40);
        window.addAndMakeVisible (underneathButton);
        window.addAndMakeVisible (underneathSlider);
        window.addChildComponent (panel);
        panel.setVisible (true);
        underneathButton.onClick = [this] { ++underneathClicks; };
    }

    ~PanelOverEditor() { window.removeAllChildren(); }

    uitest::HeadlessWindow window;
    juce::TextButton underneathButton{"under"};
    juce::Slider underneathSlider;
    WelcomeGUI panel;
    int underneathClicks = 0;
};

juce::String hostOf (const juce::String& address)
{
    return address.fromFirstOccurrenceOf ("://", false, false).upToFirstOccurrenceOf ("/", false, false);
}
} // namespace

TEST (AboutPanel, HasTheEditorsSizeAndItsChildrenWhereTheCardIs)
{
    WelcomeGUI panel;
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 620, 305));
    EXPECT_FALSE (panel.isOpaque());
    EXPECT_EQ (panel.labelTitle.getBounds(), juce::Rectangle<int> (221, 90, 176, 24));
    EXPECT_EQ (panel.closeButton.getBounds(), juce::Rectangle<int> (0, 0, 620, 305));
    EXPECT_EQ (panel.linkButton.getBounds(), juce::Rectangle<int> (225, 257, 169, 22));

    // Stacking: title, then the close button over it, then the link on top.
    ASSERT_EQ (panel.getNumChildComponents(), 3);
    EXPECT_EQ (panel.getChildComponent (0), &panel.labelTitle);
    EXPECT_EQ (panel.getChildComponent (1), &panel.closeButton);
    EXPECT_EQ (panel.getChildComponent (2), &panel.linkButton);
    EXPECT_EQ (panel.labelTitle.getName(), "labelTitle");
    EXPECT_EQ (panel.closeButton.getName(), "closeButton");
}

TEST (AboutPanel, TitleAndLinkTexts)
{
    WelcomeGUI panel;
    EXPECT_EQ (panel.labelTitle.getText(), "QUILLON v1.1");
    EXPECT_FALSE (panel.labelTitle.isEditableOnSingleClick());
    EXPECT_FALSE (panel.labelTitle.isEditableOnDoubleClick());
    EXPECT_FLOAT_EQ (panel.labelTitle.getFont().getHeight(), 20.0f);
    EXPECT_EQ (panel.labelTitle.findColour (juce::Label::textColourId), juce::Colour (0xfffcfcfc));

    // The address is the build's maker web site, the same one the LV2 URI starts with; the text is its host.
    const juce::String address (QUILLON_WEBSITE);
    ASSERT_TRUE (address.startsWith ("http"));
    EXPECT_EQ (panel.linkButton.getURL().toString (true), address);
    EXPECT_EQ (panel.linkButton.getButtonText(), hostOf (address));
    EXPECT_FALSE (panel.linkButton.getButtonText().contains ("/"));
    EXPECT_EQ (panel.linkButton.getTooltip(), address);
    EXPECT_EQ (panel.linkButton.findColour (juce::HyperlinkButton::textColourId), juce::Colour (0xffe10035));
    EXPECT_EQ (panel.closeButton.getButtonText(), juce::String());
}

// A click anywhere but on the link lands on the close button, whatever lies underneath, and hides the
// panel without reaching the editor's controls.
TEST (AboutPanel, AClickAnywhereButTheLinkHidesThePanel)
{
    const juce::Point<int> points[] = {
        {309, 102},                         // on the title
        {205, 25},                          // on the card
        {30, 20},                           // over a control of the editor
        {100, 67},                          // over a slider of the editor
        {0, 0},     {619, 304}, {220, 268}, // beside the link
    };

    for (auto p : points)
    {
        SCOPED_TRACE (p.toString());
        PanelOverEditor fixture;
        ASSERT_EQ (fixture.window.getComponentAt (p), &fixture.panel.closeButton);

        const auto sliderValue = fixture.underneathSlider.getValue();
        fixture.window.movePointerTo (p);
        fixture.window.pressAt (p);
        fixture.window.releaseAt (p);
        uitest::runMessages();

        EXPECT_FALSE (fixture.panel.isVisible());
        EXPECT_EQ (fixture.underneathClicks, 0);
        EXPECT_EQ (fixture.underneathSlider.getValue(), sliderValue);
    }
}

// A click on the link reaches the link (which opens the browser: not done here) and leaves the panel up.
TEST (AboutPanel, TheLinkKeepsThePanelVisible)
{
    PanelOverEditor fixture;
    for (auto p : {juce::Point<int>{309, 268}, {226, 258}, {393, 278}})
        EXPECT_EQ (fixture.window.getComponentAt (p), &fixture.panel.linkButton) << p.toString();

    fixture.panel.buttonClicked (&fixture.panel.linkButton);
    EXPECT_TRUE (fixture.panel.isVisible());

    fixture.panel.buttonClicked (&fixture.panel.closeButton);
    EXPECT_FALSE (fixture.panel.isVisible());
}

// Only the card is painted, at its own size; the close button draws nothing over the editor.
TEST (AboutPanel, PaintsTheCardAtItsOwnSizeAndNothingElse)
{
    WelcomeGUI panel;
    const auto card = uitest::loadResourceImage ("aboutCard.png");
    ASSERT_EQ (card.getWidth(), 220);
    ASSERT_EQ (card.getHeight(), 280);

    // The panel's own paint, without the title and link drawn over the card.
    const auto painted = uitest::render (620, 305, [&panel] (juce::Graphics& g) { panel.paint (g); });
    EXPECT_EQ (uitest::countDifferentPixels (painted.getClippedImage ({200, 19, 220, 280}).createCopy(), card), 0);

    const auto whole = uitest::renderComponent (panel);
    for (auto outside :
         {juce::Rectangle<int>{0, 0, 200, 305}, {420, 0, 200, 305}, {200, 0, 220, 19}, {200, 299, 220, 6}})
        EXPECT_FALSE (uitest::anyPaintIn (whole, outside)) << outside.toString();

    // Pressing the close button changes nothing either.
    panel.closeButton.setState (juce::Button::buttonDown);
    EXPECT_EQ (uitest::countDifferentPixels (uitest::renderComponent (panel), whole), 0);
}
