// Radio groups, images and the timer.
#pragma once

#include <cstdint>
#include <string>

#include "vcl/Classes.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"

// A captioned group of radio buttons laid out in Columns columns, one per
// item of Items; ItemIndex is the selected item or -1.
class TRadioGroup : public TWinControl {
public:
    explicit TRadioGroup(TComponent* AOwner);
    TControlKind Kind() const override { return TControlKind::RadioGroup; }

    TStrings* Items() { return &items_; }
    int Columns = 1;
    // Setting a different selection from code runs OnClick, as a click does.
    // A value above the last item selects the last item, a negative value
    // selects none (-1).
    TProperty<int> ItemIndex;
    TNotifyEvent OnClick;

    // The user chose item `index` (backend entry point). Ignored while the
    // group cannot take input, so a disabled group cannot be chosen.
    void UserSelect(int index);

private:
    void Select(int index);
    TStrings items_;
    int itemIndex_ = -1;
};

// A picture on the form. With AutoSize the control takes the picture's size.
class TImage : public TControl {
public:
    explicit TImage(TComponent* AOwner);
    TControlKind Kind() const override { return TControlKind::Image; }

    TPicture* Picture() { return &picture_; }
    TProperty<bool> AutoSize;
    TNotifyEvent OnClick;

    // Call after loading a picture: resizes an AutoSize image and redraws.
    void PictureChanged();
    // The user clicked the picture (backend entry point).
    void UserClick();

private:
    TPicture picture_;
    bool autoSize_ = false;
};

// Ticks every Interval milliseconds while Enabled, from the moment it is
// created (the message loop delivers the ticks).
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    TProperty<unsigned> Interval;
    TProperty<bool> Enabled;
    TNotifyEvent OnTimer;

    // A tick arrived (backend entry point): runs OnTimer under the standard
    // error display.
    void Tick();

    // The backend's timer identity, if it keeps one.
    std::uintptr_t NativeId = 0;

private:
    void Update();
    unsigned interval_ = 1000;
    bool enabled_ = true;
    bool running_ = false;
};
