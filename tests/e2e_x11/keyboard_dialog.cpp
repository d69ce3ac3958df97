// The keyboard's way through quorvel's dialogs (see keyboard_dialog.h).
#include "e2e_x11/keyboard_dialog.h"

namespace x11e2e {

// Keeps a model of a dialog's tab stops and turns requests on it into key presses. Focus is the
// base: Select, SetCheck and Enter go through it, and it counts Tabs from focus_ over the enabled
// flags. Those flags come from the rule, which runs at construction and after each selection, so a
// later count already reflects the new choice. The functions at the end supply the stops and rule
// for each known dialog.
KeyboardDialog::KeyboardDialog(Window window, std::vector<Stop> stops, Rule rule)
    : window_(window), stops_(std::move(stops)), rule_(std::move(rule)) {
    // The opening selections alone decide the first enabled flags, so the stop lists need not
    // spell them out.
    if (rule_) rule_(*this);
}

// A null window fails at once; otherwise there are up to 3000 ms for the window to become the
// active one.
bool KeyboardDialog::Active() const {
    return window_ && WaitUntil([&] { return ActiveWindow() == window_; }, 3000);
}

// Hiding counts as closing too; Exists is asked first, so Mapped is not asked about a window
// already gone.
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

int KeyboardDialog::Selected(const std::string& group) const {
    const int i = IndexOf(group);
    return i < 0 ? -1 : stops_[i].selected;
}

// Walks the stops cyclically, adding a Tab for each enabled one. In a first-run arrange dialog,
// going from OK (0) to 左側を空ける (7) passes over 4, 5 and 6, so four Tabs are sent. A target already
// focused needs none.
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

bool KeyboardDialog::Tab() {
    const int n = static_cast<int>(stops_.size());
    // An empty list must stop here, before the modulo by n; the loop below also needs at least one
    // enabled stop to end.
    if (n == 0 || !Active()) return false;
    do focus_ = (focus_ + 1) % n;
    while (!stops_[focus_].enabled);
    return PressKey("Tab");
}

bool KeyboardDialog::Select(const std::string& group, const std::string& item) {
    const int g = IndexOf(group);
    if (g < 0) return false;
    const std::vector<std::string>& items = stops_[g].items;
    int index = 0;
    while (index < static_cast<int>(items.size()) && items[index] != item) index++;
    // An unknown item, or a stop without items, fails before any key is sent.
    if (index == static_cast<int>(items.size()) || !Focus(group)) return false;
    // As many steps back as there are items reach the first from any start, provided the arrows
    // stop there instead of wrapping. For index 2 of four in a column: four Up, then two Down.
    std::vector<std::string> keys(items.size(), stops_[g].column ? "Up" : "Left");
    keys.insert(keys.end(), index, stops_[g].column ? "Down" : "Right");
    if (!PressKeys(keys)) return false;
    stops_[g].selected = index;
    if (rule_) rule_(*this);
    return true;
}

bool KeyboardDialog::SetCheck(const std::string& checkBox, bool checked) {
    if (!Focus(checkBox)) return false;
    Stop& box = stops_[focus_];
    // Space toggles, so a box already in the wanted state must get no key.
    if (box.checked == checked) return true;
    box.checked = checked;
    return PressKey("space");
}

// BackSpace empties the edit by itself, so an empty text leaves it blank.
bool KeyboardDialog::Enter(const std::string& edit, const std::string& text) {
    return Focus(edit) && PressKeys({"ctrl+a", "BackSpace"}) && (text.empty() || TypeText(text));
}

namespace {

// The arrange dialog as a first run opens it: cascade chosen, the size
// changed, the left strip left free. What the chosen method uses stays
// enabled: the tile layout only for tiling, nothing at all for minimizing;
// the sizes are typed only for 指定する.
KeyboardDialog ArrangeDialog(Window window) {
    return KeyboardDialog(window,
                          {{"OK"},
                           {"Cancel"},
                           {"整頓の方法", {"重ねて表示する", "並べて表示する", "すべて最小化する"}},
                           {"ウインドウの大きさを", {"変える", "変えない", "指定する"}},
                           {"縦"},
                           {"横"},
                           {"並べて表示する場合", {"縦・横に並べる", "縦に並べる", "横に並べる"}},
                           {"左側を空ける", {}, false, true, true},
                           {"上側を空ける", {}, false, true, false}},
                          [](KeyboardDialog& d) {
                              const int method = d.Selected("整頓の方法");
                              const bool arranging = method != 2;
                              // The size choice is kept while its group is disabled, so arranging
                              // must be tested too: with method 2, a remembered 指定する still leaves
                              // 縦 and 横 disabled.
                              const bool sized = arranging && d.Selected("ウインドウの大きさを") == 2;
                              d.Enable("ウインドウの大きさを", arranging);
                              d.Enable("縦", sized);
                              d.Enable("横", sized);
                              d.Enable("並べて表示する場合", method == 1);
                              d.Enable("左側を空ける", arranging);
                              d.Enable("上側を空ける", arranging);
                          });
}

KeyboardDialog CloseDialog(Window window) {
    // The closing true marks the group as a column, worked with Up and Down; without a rule each
    // stop stays enabled.
    return KeyboardDialog(window, {{"OK"},
                                   {"Cancel"},
                                   {"ウインドウの閉じ方",
                                    {"すべてのウインドウを閉じる", "一番上のウインドウ以外を閉じる",
                                     "表示されているウインドウを閉じる", "最小化されているウインドウを閉じる"},
                                    true}});
}

// The corners of a first run: the top-left one watched. The left gap's edit
// is the lower one, and comes first in the tab order.
KeyboardDialog EnvironmentDialog(Window window) {
    return KeyboardDialog(window, {{"OK"},
                                   {"Cancel"},
                                   {"左上", {}, false, true, true},
                                   {"右上", {}, false, true},
                                   {"左下", {}, false, true},
                                   {"右下", {}, false, true},
                                   {"左側を空ける"},
                                   {"上側を空ける"}});
}

}  // namespace

KeyboardDialog DialogByTitle(Window window, const std::string& title) {
    if (title == "ウインドウを整頓する") return ArrangeDialog(window);
    if (title == "ウインドウを閉じる") return CloseDialog(window);
    if (title == "動作環境設定") return EnvironmentDialog(window);
    // With no stops, Focus, Tab and Select return false, but Ok, Cancel and WaitClosed still work.
    return KeyboardDialog(window, {});
}

}  // namespace x11e2e
