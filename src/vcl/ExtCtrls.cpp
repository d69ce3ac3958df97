// Radio groups, images and the timer.
#include "vcl/ExtCtrls.h"

#include "vcl/Backend.h"

using vcl::CurrentBackend;

// Property setters change private fields and then pass the news on, through Changed for the
// controls and through Update for the timer. The User methods and Tick are the way in from the
// backend; they run handlers through CallEvent, which hands an Exception to the application's
// error display.
TRadioGroup::TRadioGroup(TComponent* AOwner)
    : TWinControl(AOwner), ItemIndex([this] { return itemIndex_; }, [this](int v) { Select(v); }) {
    width_ = 185;
    height_ = 105;
    items_.OnChange = [this] {
        // Emptying the list gives 0 - 1 = -1, no selection; OnClick does not run here.
        if (itemIndex_ >= items_.Count()) itemIndex_ = items_.Count() - 1;
        Changed(TControlChange::Items);
    };
}

// As the VCL does: a value past the last item selects the last one, a
// negative one selects none. Checking an item is a click; clearing the
// selection is not.
void TRadioGroup::Select(int index) {
    // With three items, 7 becomes 2; with none, it becomes -1.
    if (index >= items_.Count()) index = items_.Count() - 1;
    if (index < 0) index = -1;
    if (index == itemIndex_) return;
    itemIndex_ = index;
    Changed(TControlChange::ItemIndex);
    // Called directly, so a handler's exception reaches the code that set ItemIndex.
    if (itemIndex_ >= 0 && OnClick) OnClick(this);
}

void TRadioGroup::UserSelect(int index) {
    if (!CanReceiveInput() || index < 0 || index >= items_.Count() || index == itemIndex_) return;
    itemIndex_ = index;
    CallEvent(OnClick, this);
}

TImage::TImage(TComponent* AOwner)
    : TControl(AOwner), AutoSize([this] { return autoSize_; }, [this](bool v) {
          autoSize_ = v;
          PictureChanged();
      }) {
    width_ = 105;
    height_ = 105;
}

void TImage::PictureChanged() {
    // A picture not yet loaded measures 0 by 0 and must not collapse the control.
    if (autoSize_ && picture_.Width() > 0 && picture_.Height() > 0)
        SetBounds(left_, top_, picture_.Width(), picture_.Height());
    Changed(TControlChange::Picture);
}

void TImage::UserClick() {
    if (!CanReceiveInput()) return;
    CallEvent(OnClick, this);
}

TTimer::TTimer(TComponent* AOwner)
    : TComponent(AOwner),
      Interval([this] { return interval_; },
               [this](unsigned v) {
                   if (interval_ == v) return;
                   interval_ = v;
                   Update();
               }),
      Enabled([this] { return enabled_; },
              [this](bool v) {
                  if (enabled_ == v) return;
                  enabled_ = v;
                  Update();
              }) {
    Update();
}

TTimer::~TTimer() {
    if (running_) CurrentBackend().StopTimer(*this);
}

void TTimer::Update() {
    if (enabled_ && interval_ > 0) {
        // A new interval on a running timer comes here too, with no StopTimer first.
        CurrentBackend().StartTimer(*this);
        running_ = true;
    } else if (running_) {
        CurrentBackend().StopTimer(*this);
        running_ = false;
    }
}

void TTimer::Tick() {
    // Drops a tick that arrives after the timer was disabled.
    if (!enabled_) return;
    CallEvent(OnTimer, this);
}
