// The headless backend of the form framework, for the tests: no pixels, only
// the state the framework keeps, a message queue and a virtual clock. Form
// windows live on the simulated desktop (qv::Desktop() must be a SimDesktop),
// so a shown dialog is a target window like any other.
//
// A test plays the user: where a real user would act while a loop waits (a
// modal dialog, the main loop), the next action queued with WhenIdle runs; a
// loop that waits with nothing queued and nothing to do fails the test
// (std::logic_error) instead of hanging. Pop-up menus take their answer from
// ChooseFromNextMenu / OnPopup; message boxes are recorded and answered by
// OnMessageBox (OK by default). The clock moves only by AdvanceClock.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "vcl/Backend.h"

class TForm;
class TMenuItem;
class TPopupMenu;
class TTimer;

namespace vcl::headless {

struct MessageBoxShown {
    qv::HWND owner;
    std::string text;
    std::string caption;
    qv::UINT flags;
};

struct PopupShown {
    TPopupMenu* menu;
    int x;
    int y;
};

class Harness : public Backend {
public:
    // --- playing the user ---------------------------------------------------------
    // Runs `action` the next time a message loop waits with an empty queue.
    void WhenIdle(std::function<void()> action) { idle_.push_back(std::move(action)); }
    // The next pop-up menu returns `item` (nullptr: the user chooses nothing).
    void ChooseFromNextMenu(TMenuItem* item) { menuAnswers_.push_back(item); }
    // Asked for a menu's answer when none was queued with ChooseFromNextMenu.
    std::function<TMenuItem*(TPopupMenu& menu, int x, int y)> OnPopup;
    // Answers message boxes (default: IDOK).
    std::function<int(const MessageBoxShown&)> OnMessageBox;

    // --- messages and time ----------------------------------------------------------
    void PostMessage(qv::HWND hWnd, qv::UINT msg, qv::WPARAM wParam, qv::LPARAM lParam);
    // Posts the shell's callback message for a mouse action on the one tray
    // icon of the simulated notification area (qv::Shell() must be a SimShell).
    void PostTrayMouse(qv::UINT mouseMessage);
    // Moves the virtual clock on; timers that fall due post their tick (one
    // waiting tick per timer at most, as on Windows).
    void AdvanceClock(unsigned ms);
    std::uint64_t Now() const { return now_; }
    // Dispatches every waiting message now (outside any loop).
    void DispatchAll();
    bool QueueEmpty() const { return queue_.empty(); }
    int RunningTimers() const { return static_cast<int>(timers_.size()); }

    // --- what the program showed --------------------------------------------------
    const std::vector<MessageBoxShown>& MessageBoxes() const { return boxes_; }
    const std::vector<PopupShown>& Popups() const { return popups_; }
    // The form whose window is `hWnd`, or nullptr.
    TForm* FormOf(qv::HWND hWnd) const;

    // --- resources ----------------------------------------------------------------
    // Makes a BITMAP resource of the given size available (cleared with the application).
    void AddBitmapResource(const std::string& name, int width, int height) { bitmaps_[name] = {width, height}; }
    void SetHasIcon(bool has) { hasIcon_ = has; }

    // Forgets everything (the framework calls it when an application object
    // is made or destroyed).
    void Reset();

    // --- the backend ----------------------------------------------------------------
    void ApplicationCreated(TApplication& app) override;
    void ApplicationDestroyed(TApplication& app) override;
    qv::HWND CreateApplicationWindow(TApplication& app) override;
    void DestroyApplicationWindow(qv::HWND window) override;
    qv::HICON LoadApplicationIcon() override;
    void CreateFormWindow(TForm& form) override;
    void DestroyFormWindow(TForm& form) override;
    void UpdateFormWindow(TForm& form, TControlChange what) override;
    void ShowFormWindow(TForm& form, bool visible) override;
    void BringFormToFront(TForm& form) override;
    void EnableFormWindow(TForm& form, bool enabled) override;
    TWindowState FormWindowState(const TForm& form) override;
    void SetFormWindowState(TForm& form, TWindowState state) override;
    // One display at 96 dpi: the design's size is the size everywhere.
    void FitFormToMonitorAt(TForm& form, int x, int y) override;
    FrameExtent NonClientExtent(const TForm& form) override;
    void DefaultHandler(TForm& form, TMessage& message) override;
    void CreateControl(TControl& control) override;
    void DestroyControl(TControl& control) override;
    void UpdateControl(TControl& control, TControlChange what) override;
    void FocusControl(TWinControl& control) override;
    bool LoadBitmapResource(TBitmap& bitmap, const std::string& name) override;
    void ReleaseBitmap(TBitmap& bitmap) override;
    bool WaitAndDispatch() override;
    bool DispatchPending() override;
    void PostQuit() override;
    void PostCall(std::function<void()> call) override;
    void StartTimer(TTimer& timer) override;
    void StopTimer(TTimer& timer) override;
    TMenuItem* TrackPopupMenu(TPopupMenu& menu, int x, int y, qv::HWND owner) override;
    int ShowMessageBox(qv::HWND owner, const std::string& text, const std::string& caption,
                       qv::UINT flags) override;

    // A frame of 3 pixels on each side and a caption of 19, as a fixed
    // single border has at 96 dpi.
    static constexpr int kFrame = 3;
    static constexpr int kCaption = 19;

private:
    struct Item {
        enum class Kind { Message, Call, Quit, Tick };
        explicit Item(Kind k) : kind(k) {}
        Kind kind;
        qv::HWND hWnd = nullptr;
        qv::UINT msg = 0;
        qv::WPARAM wParam = 0;
        qv::LPARAM lParam = 0;
        std::function<void()> call;
        TTimer* timer = nullptr;
    };
    struct Timer {
        unsigned interval;
        std::uint64_t due;
        bool waiting;
    };

    bool Dispatch(Item item);

    std::deque<Item> queue_;
    std::deque<std::function<void()>> idle_;
    std::deque<TMenuItem*> menuAnswers_;
    std::map<TTimer*, Timer> timers_;
    std::uint64_t now_ = 0;
    std::map<qv::HWND, TForm*> forms_;
    std::vector<MessageBoxShown> boxes_;
    std::vector<PopupShown> popups_;
    std::map<std::string, std::pair<int, int>> bitmaps_;
    bool hasIcon_ = true;
    std::uintptr_t nextControl_ = 0x10000;
};

// The headless backend (the one linked into the Linux build).
Harness& Headless();

}  // namespace vcl::headless
