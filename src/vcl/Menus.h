// Pop-up menus and their items.
#pragma once

#include <string>
#include <vector>

#include "vcl/Classes.h"

class TPopupMenu;

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);

    // "&" marks the next letter as the access key; "-" alone makes the item
    // a separator line.
    std::string Caption;
    TNotifyEvent OnClick;

    bool IsLine() const { return Caption == "-"; }
    // Runs OnClick (from code, or when the item was chosen).
    void Click();

    // Sub-items (the program's menus are flat; the list exists so a menu's
    // Items reads as in the VCL).
    void Add(TMenuItem* item);
    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* operator[](int i) const { return items_[static_cast<size_t>(i)]; }

private:
    std::vector<TMenuItem*> items_;
};

class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* AOwner);

    // The menu's items, in the order they are shown.
    TMenuItem* Items() { return &items_; }
    // Whether a control's context-menu click opens it on its own. The
    // program's menus open only from code.
    bool AutoPopup = true;

    // Shows the menu with its top-left corner at the screen point (x, y),
    // returns when it has closed, and then has the chosen item's OnClick run
    // by the message loop. Choosing nothing runs nothing.
    void Popup(int X, int Y);

private:
    TMenuItem items_{nullptr};
};
