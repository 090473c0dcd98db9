#pragma once
// What widgets report to their owners. A container listens to the widgets
// that join it unless they already have a listener; screens and the game's
// panels override these. Owners never delete through these interfaces.
namespace TolvEngine {

class Button;
class CheckBox;
class RadioButton;
class ISlider;

class ButtonListener {
public:
    virtual void OnButtonClick(Button* button) = 0;

protected:
    ~ButtonListener() = default;
};

class CheckBoxListener {
public:
    virtual void OnCheckBoxClick(CheckBox* checkBox) = 0;

protected:
    ~CheckBoxListener() = default;
};

class RadioButtonListener {
public:
    virtual void OnRadioButtonClick(RadioButton* radioButton) = 0;

protected:
    ~RadioButtonListener() = default;
};

class SliderListener {
public:
    // Once at the end of a drag that began on the slider.
    virtual void OnSliderRelease(ISlider* slider) = 0;
    // In every frame in which the value changed.
    virtual void OnSliderChange(ISlider* slider) = 0;

protected:
    ~SliderListener() = default;
};

class FocusListener {
public:
    virtual void OnFocusChanged(bool focused) = 0;

protected:
    ~FocusListener() = default;
};

} // namespace TolvEngine
