// A dialog of quorvel's, worked with the keyboard the way a person does it:
// Tab from control to control, the arrow keys inside a radio group, Space on a
// check box, typing into an edit, Enter for OK, Esc for Cancel.
//
// The controls are drawn by the toolkit inside one X window, so nothing of
// them can be read from outside. A person knows where the focus is by looking;
// this driver knows it by counting: the dialog opens with the focus on its
// first control (OK), Tab moves it to the next enabled stop of the design's
// tab order, a radio group is one stop, and disabled controls are passed
// over. Which controls are enabled follows from the items chosen, by the
// dialog's enabling rule as the design states it, which the model applies
// after each choice; which items are chosen and which boxes checked as the
// dialog opens are those of a first run, so a dialog opened again after its
// OK stored other settings is only closed again. What the dialog did is then
// checked by its effects: the arrangement that runs, the windows that close,
// the settings file written at exit.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "e2e_x11/x11_driver.h"

namespace x11e2e {

class KeyboardDialog {
public:
    struct Stop {
        std::string name;
        std::vector<std::string> items = {};  // a radio group's items in order (none: not a group)
        bool column = false;                  // a radio group of one column (items under one another)
        bool checkBox = false;
        bool checked = false;  // a check box's state
        bool enabled = true;
        int selected = 0;  // a radio group's chosen item
    };
    // Sets which stops are enabled from the items chosen.
    using Rule = std::function<void(KeyboardDialog&)>;

    KeyboardDialog(Window window, std::vector<Stop> stops, Rule rule = {});

    Window Handle() const { return window_; }
    explicit operator bool() const { return window_ != 0; }
    // The dialog has the input focus (keys typed now reach it).
    bool Active() const;
    bool WaitClosed(int timeoutMs = kWaitMs) const;

    void Enable(const std::string& name, bool enabled);
    // The chosen item of a radio group, -1 for an unknown group.
    int Selected(const std::string& group) const;

    // Moves the focus to a control with Tab.
    bool Focus(const std::string& name);
    // Tab once, to the next enabled stop.
    bool Tab();
    // Focuses a radio group and selects its item with the arrow keys: first
    // back to the first item, then forward to the wanted one.
    bool Select(const std::string& group, const std::string& item);
    // Focuses a check box and presses Space when it shows the other state.
    bool SetCheck(const std::string& checkBox, bool checked);
    // Focuses an edit, selects all of its text and types over it.
    bool Enter(const std::string& edit, const std::string& text);

    bool Ok() const { return PressKey("Return"); }
    bool Cancel() const { return PressKey("Escape"); }

private:
    int IndexOf(const std::string& name) const;

    Window window_;
    std::vector<Stop> stops_;
    Rule rule_;
    int focus_ = 0;
};

// A dialog of quorvel's by its title, its controls in their tab order as a
// first run opens it (names are the controls' captions or, for edits, the
// labels beside them); a dialog without controls to work (the about window)
// has none.
KeyboardDialog DialogByTitle(Window window, const std::string& title);

}  // namespace x11e2e
