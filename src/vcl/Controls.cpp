// Controls: state kept here, pushed to the backend once the native control
// exists; parents, tab order and focus.
#include "vcl/Controls.h"

#include <algorithm>

#include "vcl/Backend.h"
#include "vcl/Forms.h"

using vcl::CurrentBackend;

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner),
      Parent([this] { return parent_; }, [this](TWinControl* p) { SetParentControl(p); }),
      Left([this] { return left_; }, [this](int v) { SetBounds(v, top_, width_, height_); }),
      Top([this] { return top_; }, [this](int v) { SetBounds(left_, v, width_, height_); }),
      Width([this] { return width_; }, [this](int v) { SetBounds(left_, top_, v, height_); }),
      Height([this] { return height_; }, [this](int v) { SetBounds(left_, top_, width_, v); }),
      Enabled([this] { return enabled_; },
              [this](bool v) {
                  if (enabled_ == v) return;
                  enabled_ = v;
                  Changed(TControlChange::Enabled);
              }),
      Visible([this] { return visible_; }, [this](bool v) { SetVisibleState(v); }),
      Caption([this] { return caption_; },
              [this](const std::string& v) {
                  if (caption_ == v) return;
                  caption_ = v;
                  Changed(TControlChange::Caption);
              }) {}

TControl::~TControl() {
    if (HandleAllocated()) CurrentBackend().DestroyControl(*this);
    NativeHandle = nullptr;
    SetParentControl(nullptr);
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (left_ == ALeft && top_ == ATop && width_ == AWidth && height_ == AHeight) return;
    left_ = ALeft;
    top_ = ATop;
    width_ = AWidth;
    height_ = AHeight;
    Changed(TControlChange::Bounds);
}

void TControl::SetVisibleState(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    Changed(TControlChange::Visible);
}

void TControl::Changed(TControlChange what) {
    if (HandleAllocated()) CurrentBackend().UpdateControl(*this, what);
}

void TControl::CreateHandle() {
    if (!HandleAllocated()) CurrentBackend().CreateControl(*this);
}

void TControl::SetParentControl(TWinControl* parent) {
    if (parent_ == parent) return;
    if (parent_) {
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        if (TForm* form = ParentForm(); form && form->ActiveControl() == this) form->NotifyFocus(nullptr);
    }
    parent_ = parent;
    if (!parent_) return;
    if (auto* self = dynamic_cast<TWinControl*>(this)) {
        // The designer numbers the windowed controls in order of placement.
        int order = 0;
        for (TControl* c : parent_->controls_)
            if (dynamic_cast<TWinControl*>(c)) order++;
        self->TabOrder = order;
    }
    parent_->controls_.push_back(this);
    if (parent_->HandleAllocated() && !HandleAllocated()) CreateHandle();
}

TForm* TControl::ParentForm() {
    TControl* c = this;
    while (c->parent_) c = c->parent_;
    return c->Kind() == TControlKind::Form ? static_cast<TForm*>(c) : nullptr;
}

bool TControl::CanReceiveInput() {
    for (TControl* c = this; c; c = c->parent_)
        if (!c->enabled_ || !c->visible_) return false;
    TForm* form = ParentForm();
    return form && form->WindowEnabled();
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
    // Children outlive their container only when they have other owners;
    // they are left unplaced rather than pointing at a dead parent.
    for (TControl* c : controls_) c->parent_ = nullptr;
    controls_.clear();
}

std::vector<TWinControl*> TWinControl::TabList() const {
    std::vector<TWinControl*> list;
    for (TControl* c : controls_)
        if (auto* w = dynamic_cast<TWinControl*>(c)) list.push_back(w);
    std::stable_sort(list.begin(), list.end(),
                     [](const TWinControl* a, const TWinControl* b) { return a->TabOrder < b->TabOrder; });
    return list;
}

void TWinControl::SetFocus() {
    if (TForm* form = ParentForm()) form->SetActiveControl(this);
}

bool TWinControl::Focused() {
    TForm* form = ParentForm();
    return form && form->ActiveControl() == this;
}

void TWinControl::CreateHandle() {
    TControl::CreateHandle();
    for (TControl* c : controls_) c->CreateHandle();
}
