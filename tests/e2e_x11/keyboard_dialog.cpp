// The keyboard's way through quorvel's dialogs (see keyboard_dialog.h).
#include "e2e_x11/keyboard_dialog.h"

namespace x11e2e {

bool KeyboardDialog::Active() const {
    return window_ && WaitUntil([&] { return ActiveWindow() == window_; }, 3000);
}

bool KeyboardDialog::WaitClosed(int timeoutMs) const {
    return WaitUntil([&] { return !Exists(window_) || !Mapped(window_); }, timeoutMs);
}

int KeyboardDialog::IndexOf(const std::string& name) const {
    for (size_t i = 0; i < stops_.size(); i++)
        if (stops_[i].name == name) return static_cast<int>(i);
    return -1;
}

void KeyboardDialog::Enable(const std::string& name, bool enabled) {
    const int i = IndexOf(name);
    if (i >= 0) stops_[i].enabled = enabled;
}

bool KeyboardDialog::Focus(const std::string& name) {
    const int target = IndexOf(name);
    if (target < 0 || !stops_[target].enabled || !Active()) return false;
    std::vector<std::string> tabs;
    const int n = static_cast<int>(stops_.size());
    for (int i = focus_; i != target;) {
        i = (i + 1) % n;
        if (stops_[i].enabled) tabs.push_back("Tab");
    }
    focus_ = target;
    return tabs.empty() || PressKeys(tabs);
}

bool KeyboardDialog::Select(const std::string& group, int item) {
    if (!Focus(group)) return false;
    const Stop& g = stops_[focus_];
    std::vector<std::string> keys(g.items, g.column ? "Up" : "Left");
    keys.insert(keys.end(), item, g.column ? "Down" : "Right");
    return PressKeys(keys);
}

bool KeyboardDialog::Toggle(const std::string& checkBox) { return Focus(checkBox) && PressKey("space"); }

bool KeyboardDialog::Enter(const std::string& edit, const std::string& text) {
    return Focus(edit) && PressKeys({"ctrl+a", "BackSpace"}) && (text.empty() || TypeText(text));
}

// The arrange dialog as it opens with the settings of a first run: cascade
// chosen (the tile layout greyed), the size changed (the size edits greyed).
KeyboardDialog ArrangeDialog(Window window) {
    return KeyboardDialog(window, {{"OK"},
                                   {"Cancel"},
                                   {"整頓の方法", true, 3},
                                   {"ウインドウの大きさを", true, 3},
                                   {"縦", false},
                                   {"横", false},
                                   {"並べて表示する場合", false, 3},
                                   {"左側を空ける"},
                                   {"上側を空ける"}});
}

KeyboardDialog CloseDialog(Window window) {
    return KeyboardDialog(window, {{"OK"}, {"Cancel"}, {"ウインドウの閉じ方", true, 4, true}});
}

// The left gap's edit is the lower one, and comes first in the tab order.
KeyboardDialog EnvironmentDialog(Window window) {
    return KeyboardDialog(window, {{"OK"},
                                   {"Cancel"},
                                   {"左上"},
                                   {"右上"},
                                   {"左下"},
                                   {"右下"},
                                   {"左側を空ける"},
                                   {"上側を空ける"}});
}

}  // namespace x11e2e
