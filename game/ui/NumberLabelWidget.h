// A text link whose number counts toward a target by a step each update,
// shown with thousands separated by commas; its listener hears the update
// in which it arrives. The level-complete tally counts with it.
#pragma once

#include "framework/widgets/HyperlinkWidget.h"

class NumberLabelWidget;

class NumberLabelListener {
public:
    virtual ~NumberLabelListener() = default;
    virtual void OnNumberReached(NumberLabelWidget* label) = 0;
};

class NumberLabelWidget : public Korvo::HyperlinkWidget {
public:
    NumberLabelWidget(int id, Korvo::ButtonListener* listener);

    // The link's update, then one step toward the target (a step of 0 never
    // arrives); the label shows the value truncated, "1,234,567".
    void Update() override;

    NumberLabelListener* mNumberListener = nullptr;
    float mValue = -100000000.0f; // not yet set
    float mTarget = 0.0f;
    float mStep = 1.0f;
};
