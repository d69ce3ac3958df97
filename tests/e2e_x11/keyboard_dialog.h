// A dialog of quorvel's, worked with the keyboard the way a person does it:
// Tab from control to control, the arrow keys inside a radio group, Space on a
// check box, typing into an edit, Enter for OK, Esc for Cancel.
//
// The controls are drawn by the toolkit inside one X window, so nothing of
// them can be read from outside. A person knows where the focus is by looking;
// this driver knows it by counting: the dialog opens with the focus on its
// first control (OK), Tab moves it to the next enabled stop of the design's
// tab order, a radio group is one stop, and disabled controls are passed
// over. Which controls are enabled is what the case's own choices made them
// (the dialog's enabling rule), so the case tells the driver with Enable().
// What the dialog did is then checked by its effects: the arrangement that
// runs, the windows that close, the settings file written at exit.
#pragma once

#include <string>
#include <vector>

#include "e2e_x11/x11_driver.h"

namespace x11e2e {

class KeyboardDialog {
public:
    struct Stop {
        std::string name;
        bool enabled = true;
        int items = 0;  // a radio group's number of items (0: not a group)
        bool column = false;  // a radio group of one column (items under one another)
    };

    KeyboardDialog(Window window, std::vector<Stop> stops) : window_(window), stops_(std::move(stops)) {}

    Window Handle() const { return window_; }
    explicit operator bool() const { return window_ != 0; }
    // The dialog has the input focus (keys typed now reach it).
    bool Active() const;
    bool WaitClosed(int timeoutMs = kWaitMs) const;

    void Enable(const std::string& name, bool enabled);

    // Moves the focus to a control with Tab.
    bool Focus(const std::string& name);
    // Focuses a radio group and selects its item with the arrow keys: first
    // back to the first item, then forward to the wanted one.
    bool Select(const std::string& group, int item);
    // Focuses a check box and presses Space.
    bool Toggle(const std::string& checkBox);
    // Focuses an edit, selects all of its text and types over it.
    bool Enter(const std::string& edit, const std::string& text);

    bool Ok() const { return PressKey("Return"); }
    bool Cancel() const { return PressKey("Escape"); }

private:
    int IndexOf(const std::string& name) const;

    Window window_;
    std::vector<Stop> stops_;
    int focus_ = 0;
};

// The three dialogs' controls in their tab order. Names are the controls'
// captions (or, for edits and groups, what stands beside them).
KeyboardDialog ArrangeDialog(Window window);
KeyboardDialog CloseDialog(Window window);
KeyboardDialog EnvironmentDialog(Window window);

}  // namespace x11e2e
