#pragma once

#include <cstdint>

// The editor's fixed geometry and control colours: the one table that both the editor and the
// artwork generator read, so the painted captions, tracks and plates always sit under their controls.
// Plain data on purpose: the generator and tests use it without the editor's classes.
namespace EditorLayout
{

struct Bounds
{
    int x, y, w, h;

    constexpr int right() const { return x + w; }
    constexpr int bottom() const { return y + h; }
    constexpr float centreX() const { return (float)x + (float)w * 0.5f; }
    constexpr float centreY() const { return (float)y + (float)h * 0.5f; }
};

constexpr int editorWidth = 620;
constexpr int editorHeight = 305;

// Child components, in creation (and stacking) order.
constexpr Bounds sliderDelayTime{446, 124, 70, 70};
constexpr Bounds sliderDelayFeedback{295, 124, 70, 70};
constexpr Bounds oscillo{286, 224, 236, 83};
constexpr Bounds buttonModeShort{569, 177, 53, 18};
constexpr Bounds buttonModeMedium{569, 197, 53, 18};
constexpr Bounds buttonModeLong{569, 217, 53, 18};
constexpr Bounds buttonModeSync{569, 237, 53, 18};
constexpr Bounds labelTmin{415, 199, 45, 18};
constexpr Bounds labelTmax{505, 199, 48, 18};
constexpr Bounds buttonAbout{0, 0, 166, 30};
constexpr Bounds labelDelayTime{459, 199, 47, 18};
constexpr Bounds labelDelayFeedback{307, 199, 47, 18};
constexpr Bounds labelBalance{154, 46, 37, 12};
constexpr Bounds labelPingPong{154, 89, 37, 12};
constexpr Bounds labelLowCut{148, 148, 41, 12};
constexpr Bounds labelHighCut{148, 192, 41, 12};
constexpr Bounds labelOutput{154, 250, 37, 12};
constexpr Bounds labelGainDb{12, 59, 37, 12};
constexpr Bounds buttonSwitchGUI{322, 74, 166, 32};
constexpr Bounds buttonEngrenage{593, 6, 18, 18};
constexpr Bounds sliderBalance{48, 47, 142, 40};
constexpr Bounds sliderPingPong{48, 90, 142, 40};
constexpr Bounds sliderHighPass{48, 149, 142, 40};
constexpr Bounds sliderLowPass{48, 193, 142, 40};
constexpr Bounds sliderDryWet{48, 251, 142, 40};
constexpr Bounds sliderGain{12, 71, 37, 196};
constexpr Bounds sliderMode{566, 175, 54, 82};

// Panels laid over the editor.
constexpr Bounds optionPanel{300, 30, 320, 82};
constexpr Bounds aboutPanel{0, 0, 620, 305};
constexpr Bounds aboutCard{200, 19, 220, 280}; // in the about panel's coordinates
constexpr Bounds aboutTitle{221, 90, 176, 24};
constexpr Bounds aboutLink{225, 257, 169, 22};

// The options panel's children, in the panel's coordinates and creation order. Some reach past the
// panel's 320 x 82 (y = -4, right edges up to 342) and are clipped there.
namespace OptionPanel
{
constexpr Bounds presetList{11, 62, 68, 16};
constexpr Bounds midiChannel{8, 43, 74, 24};
constexpr Bounds labelDelayTime{226, 17, 116, 24};
constexpr Bounds labelPingPong{94, 17, 82, 24};
constexpr Bounds labelGain{184, 59, 82, 24};
constexpr Bounds labelHighPass{94, 38, 82, 24};
constexpr Bounds unlearnButton{11, 25, 68, 17};
constexpr Bounds labelDryWet{226, 38, 98, 24};
constexpr Bounds labelDelayFeedback{226, -4, 102, 24};
constexpr Bounds labelLowPass{94, 59, 82, 24};
constexpr Bounds labelBalance{94, -4, 114, 24};
constexpr Bounds learnButton{11, 2, 68, 17};
constexpr Bounds labelMode{253, 59, 68, 24};
} // namespace OptionPanel

// Where the look-and-feel draws a linear slider's hairline inside the bounds above. The slider keeps
// its thumb radius (7 + 2 pixels) clear at both ends of the travel, and the gain slider's read-only
// value box takes 20 pixels at its bottom; the vertical hairline runs 13 pixels past the bottom of
// the travel.
constexpr int linearThumbIndent = 9;
constexpr int gainTextBoxHeight = 20;
constexpr int verticalTrackOverrun = 13;

struct Track
{
    float x0, y0, x1, y1; // editor coordinates of the two ends of the thumb's travel
};

constexpr Track horizontalTrack (Bounds b)
{
    return {(float)(b.x + linearThumbIndent), b.centreY(), (float)(b.right() - linearThumbIndent), b.centreY()};
}

constexpr Track gainTrack()
{
    // From the top of the travel (+10 dB) down to its bottom (-90 dB).
    return {sliderGain.centreX(), (float)(sliderGain.y + linearThumbIndent), sliderGain.centreX(),
            (float)(sliderGain.bottom() - gainTextBoxHeight - linearThumbIndent)};
}

// The gain hairline is drawn from the thumb down to here, whatever the value.
constexpr float gainHairlineBottom()
{
    return (float)(sliderGain.y + sliderGain.h - gainTextBoxHeight - 2 * linearThumbIndent + verticalTrackOverrun);
}

// Control colours (ARGB).
namespace Colours
{
constexpr std::uint32_t knobTrack = 0xff00ff7c; // both knobs, dry/wet, mode knob
constexpr std::uint32_t balanceTrack = 0xfffff200;
constexpr std::uint32_t filterTrack = 0xffff00a1;
constexpr std::uint32_t outputTrack = 0xff00ff7c;
constexpr std::uint32_t gainTrack = 0xff00fff5;
constexpr std::uint32_t sliderThumb = 0xffffffff;
constexpr std::uint32_t rotaryOutline = 0xff808080;

constexpr std::uint32_t delayTimeLabelBackground = 0xffe20036;     // crimson: time knob, its read-out, lit mode
constexpr std::uint32_t delayFeedbackLabelBackground = 0xff124250; // dark teal: feedback knob and read-out
constexpr std::uint32_t rangeLabelOutline = 0xffe20036;
constexpr std::uint32_t readoutText = 0xffffffff;
constexpr std::uint32_t balanceText = 0xfffff200;
constexpr std::uint32_t filterText = 0xdcff00a1;
constexpr std::uint32_t outputText = 0xff00ff7c;
constexpr std::uint32_t gainText = 0xff00fff5;

constexpr std::uint32_t learnHighlight = 0xffff0000;
constexpr std::uint32_t linkText = 0xffe10035;
constexpr std::uint32_t aboutTitleText = 0xfffcfcfc;
constexpr std::uint32_t scopeLeft = 0xff3e6484;
constexpr std::uint32_t scopeRight = 0xffe10035;
} // namespace Colours

} // namespace EditorLayout
