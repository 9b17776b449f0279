#pragma once

#include "EditorScale.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A slider that answers a hand beyond the plain drag: Shift makes a drag ten times finer, each wheel
// notch moves it by a fine step (with Shift a finer one), and a right-click asks for the control's
// menu instead of moving it. A left drag without Shift and the double-click are the slider's own.
// What a wheel step and the menu do with the parameter is the owner's (ControlMenu).
class ControlSlider : public juce::Slider
{
public:
    using juce::Slider::Slider;

    static constexpr double fineDragFactor = 0.1;
    // Fractions of the control's range per wheel notch; a step is never less than one interval.
    static constexpr double wheelStep = 1.0 / 50.0;
    static constexpr double fineWheelStep = 1.0 / 500.0;

    std::function<void (ControlSlider&)> onMenuRequest;
    // A wheel notch asks for this new value; without a handler the slider takes it itself.
    std::function<void (ControlSlider&, double)> onWheelStep;

    // The value one notch in `direction` (+1 or -1) moves to from `value`, limited to the range.
    double wheelTarget (double value, int direction, bool fine) const;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    bool isHorizontalDrag() const;
    // Pixels that move the control over its whole range at normal speed.
    double travelPixels() const;
    void anchor (const juce::MouseEvent&);

    bool menuClick = false;
    bool dragging = false;
    // Once Shift has been down during a drag, the rest of it is relative to where it was pressed or
    // released, so that the thumb never jumps to the pointer.
    bool relativeDrag = false;
    bool anchorFine = false;
    juce::Point<float> anchorPosition;
    double anchorProportion = 0.0;
    juce::int64 lastWheelTime = 0;
};

// An image button that can also stand for a parameter: a right-click asks for its control's menu
// and the wheel for a step, when the owner has asked to hear them; otherwise it is a plain image
// button (drawn from the 2x art where the screen has the pixels for it).
class ControlButton : public EditorScale::ArtImageButton
{
public:
    using EditorScale::ArtImageButton::ArtImageButton;

    std::function<void (ControlButton&)> onMenuRequest;
    std::function<void (ControlButton&, int direction)> onWheelStep;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    bool menuClick = false;
    juce::int64 lastWheelTime = 0;
};
