/*
 * Turns mouse and wheel events into value changes or menu requests. A press decides what the
 * following drag and release mean: a menu click is kept from the base class until its release,
 * while other presses reach it. Once Shift comes into a drag, values are worked out from an anchor
 * taken at the last Shift change. Wheel events are filtered for repeats, reduced to a direction
 * and handed to the owner's handler.
 */
#include "ControlSlider.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// +1, -1 or 0 for a wheel event: the vertical wheel, or a sideways one where that is larger (to the
// right moves down, as JUCE's sliders take it); a natural-scrolling device's direction is undone.
int wheelDirection (const juce::MouseWheelDetails& wheel)
{
    // On a tie the vertical wheel wins. A deltaX of 0.3 against a deltaY of 0.1 gives -0.3, so one
    // step down.
    float amount = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;
    if (wheel.isReversed)
        amount = -amount;
    return amount > 0.0f ? 1 : (amount < 0.0f ? -1 : 0);
}

// Some systems deliver one wheel event twice, with the same time.
bool isRepeat (const juce::MouseEvent& e, juce::int64& lastTime)
{
    const auto time = e.eventTime.toMilliseconds();
    // Times are compared in whole milliseconds, and each control keeps its own last time.
    if (time == lastTime)
        return true;
    lastTime = time;
    return false;
}
} // namespace

//==============================================================================
double ControlSlider::wheelTarget (double value, int direction, bool fine) const
{
    const double low = getMinimum(), high = getMaximum();
    // For a range of 0 to 100 with interval 1, a notch moves 2; the fine step of 0.2 is raised to
    // 1, as rounding to the interval could otherwise swallow it.
    const double step = std::max (getInterval(), (high - low) * (fine ? fineWheelStep : wheelStep));
    return std::clamp (value + step * direction, low, high);
}

bool ControlSlider::isHorizontalDrag() const
{
    return isHorizontal() || getSliderStyle() == RotaryHorizontalDrag;
}

double ControlSlider::travelPixels() const
{
    if (isRotary())
        return static_cast<double> (getMouseDragSensitivity());
    // The distance is absolute because a vertical slider's maximum has the smaller y.
    return std::abs (static_cast<double> (getPositionOfValue (getMaximum()) - getPositionOfValue (getMinimum())));
}

void ControlSlider::anchor (const juce::MouseEvent& e)
{
    anchorPosition = e.position;
    // Kept as a proportion of the travel, not a value, so a skewed range still follows the hand
    // evenly.
    anchorProportion = valueToProportionOfLength (getValue());
    anchorFine = e.mods.isShiftDown();
}

void ControlSlider::mouseDown (const juce::MouseEvent& e)
{
    menuClick = e.mods.isPopupMenu();
    relativeDrag = false;
    dragging = false;
    if (menuClick)
    {
        if (onMenuRequest)
            onMenuRequest (*this);
        return;
    }

    // An empty range or a disabled slider never starts a relative drag.
    dragging = isEnabled() && getMaximum() > getMinimum();
    if (e.mods.isShiftDown() && dragging)
    {
        // The press itself must not jump a linear slider's thumb to the pointer: a fine drag starts
        // from where the control stands.
        const bool snaps = getSliderSnapsToMousePosition();
        setSliderSnapsToMousePosition (false);
        // The base class still needs the press to begin its drag; snapping is off only for this
        // call.
        juce::Slider::mouseDown (e);
        setSliderSnapsToMousePosition (snaps);
        relativeDrag = true;
        anchor (e);
        return;
    }
    juce::Slider::mouseDown (e);
}

void ControlSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (menuClick)
        return;
    if (!relativeDrag && !e.mods.isShiftDown())
    {
        juce::Slider::mouseDrag (e);
        return;
    }
    if (!dragging)
        return;

    if (!relativeDrag || anchorFine != e.mods.isShiftDown())
    {
        // Shift pressed or released: the speed changes from here on, from where the control is now.
        relativeDrag = true;
        anchor (e);
        // This event only sets the new zero point, so the value does not change until the next
        // move.
        return;
    }

    // Right or up raises the value; y grows downwards, hence the swapped subtraction.
    const double pixels = isHorizontalDrag() ? static_cast<double> (e.position.x - anchorPosition.x)
                                             : static_cast<double> (anchorPosition.y - e.position.y);
    // At least one pixel, so a slider without any length cannot cause a division by zero.
    const double travel = std::max (1.0, travelPixels());
    const double speed = anchorFine ? fineDragFactor : 1.0;
    // With 200 pixels of travel, 50 pixels up from 0.4 gives 0.65, or 0.425 with Shift. Counting
    // from the anchor keeps rounding from adding up over the drag.
    const double proportion = std::clamp (anchorProportion + pixels * speed / travel, 0.0, 1.0);
    setValue (snapValue (proportionOfLengthToValue (proportion), absoluteDrag), juce::sendNotificationSync);
}

void ControlSlider::mouseUp (const juce::MouseEvent& e)
{
    // The flag is cleared for the next press, and the base class gets no release for a press it
    // never saw.
    const bool wasMenuClick = std::exchange (menuClick, false);
    relativeDrag = false;
    dragging = false;
    if (!wasMenuClick)
        juce::Slider::mouseUp (e);
}

void ControlSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (!e.mods.isPopupMenu())
        juce::Slider::mouseDoubleClick (e);
}

void ControlSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The repeat check comes last because it records the time: events refused earlier leave no
    // trace.
    if (!isEnabled() || e.mods.isAnyMouseButtonDown() || !(getMaximum() > getMinimum()) || isRepeat (e, lastWheelTime))
        return;
    const int direction = wheelDirection (wheel);
    if (direction == 0)
        return;
    const double target = wheelTarget (getValue(), direction, e.mods.isShiftDown());
    if (onWheelStep)
        onWheelStep (*this, target);
    else
        setValue (target, juce::sendNotificationSync);
}

//==============================================================================
void ControlButton::mouseDown (const juce::MouseEvent& e)
{
    // Without a menu handler a right-click goes to the base class like any other press.
    menuClick = e.mods.isPopupMenu() && onMenuRequest != nullptr;
    if (menuClick)
        onMenuRequest (*this);
    else
        EditorScale::ArtImageButton::mouseDown (e);
}

void ControlButton::mouseDrag (const juce::MouseEvent& e)
{
    if (!menuClick)
        EditorScale::ArtImageButton::mouseDrag (e);
}

void ControlButton::mouseUp (const juce::MouseEvent& e)
{
    if (!std::exchange (menuClick, false))
        EditorScale::ArtImageButton::mouseUp (e);
}

void ControlButton::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (onWheelStep == nullptr)
    {
        EditorScale::ArtImageButton::mouseWheelMove (e, wheel);
        return;
    }
    if (e.mods.isAnyMouseButtonDown() || isRepeat (e, lastWheelTime))
        return;
    // Only the direction is passed on, so the owner decides how far a step goes.
    if (const int direction = wheelDirection (wheel); direction != 0)
        onWheelStep (*this, direction);
}
