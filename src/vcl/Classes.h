// Components and string lists: ownership of the pieces of a form, and the
// item lists of radio groups.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/System.h"

// A component belongs to its owner, which destroys it. Forms own their
// controls, menus and timer; the application owns the forms it creates.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;

    TComponent* Owner() const { return owner_; }
    std::string Name;

    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int i) const { return components_[static_cast<size_t>(i)]; }
    // Destroys every owned component now, last created first.
    void DestroyComponents();

private:
    void InsertComponent(TComponent* c) { components_.push_back(c); }
    void RemoveComponent(TComponent* c);

    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;  // owned; destroyed last created first
};

// An ordered list of texts (a radio group's items). The owner learns of every
// change so a native control can follow.
class TStrings {
public:
    void Add(const std::string& s);
    void Clear();
    int Count() const { return static_cast<int>(items_.size()); }
    const std::string& operator[](int i) const { return items_[static_cast<size_t>(i)]; }
    const std::vector<std::string>& Strings() const { return items_; }

    std::function<void()> OnChange;

private:
    std::vector<std::string> items_;
};
