// Component ownership and string lists.
#include "vcl/Classes.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner) {
    if (owner_) owner_->InsertComponent(this);
}

TComponent::~TComponent() {
    DestroyComponents();
    if (owner_) owner_->RemoveComponent(this);
}

void TComponent::DestroyComponents() {
    // Last created first, so a control goes before the container it sits in.
    while (!components_.empty()) {
        TComponent* c = components_.back();
        components_.pop_back();
        c->owner_ = nullptr;
        delete c;
    }
}

void TComponent::RemoveComponent(TComponent* c) {
    components_.erase(std::remove(components_.begin(), components_.end(), c), components_.end());
}

void TStrings::Add(const std::string& s) {
    items_.push_back(s);
    if (OnChange) OnChange();
}

void TStrings::Clear() {
    items_.clear();
    if (OnChange) OnChange();
}
