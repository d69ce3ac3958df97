// The work area on a window manager that keeps its panel's room free
// without any window's strut: icewm, on a display of its own, publishes the
// screen less its taskbar as _NET_WORKAREA. Tile's cells and a dialog opened
// at the taskbar keep to that area, not to the whole screen.
#include "e2e_x11/x11_fixture.h"
#include "x11/bare_display.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace x11e2e {
namespace {

namespace fs = std::filesystem;

const char kAbout[] = "Quorvel ver.1.7について";

// Whether the copy that owns the single-instance name on `display` listens
// for verbs: it names its listener on the name's owner before anything else
// can reach it.
bool Listening(const std::string& display) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    bool listening = false;
    auto atom = [&](const char* name) {
        auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : 0;
        std::free(reply);
        return a;
    };
    if (!xcb_connection_has_error(c)) {
        auto* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom("_QUORVEL_MUTEX_Quorvel")),
                                                    nullptr);
        if (owner && owner->owner) {
            auto* listener = xcb_get_property_reply(
                c, xcb_get_property(c, 0, owner->owner, atom("_QUORVEL_LISTENER"), XCB_ATOM_ANY, 0, 1), nullptr);
            listening = listener && xcb_get_property_value_length(listener) > 0;
            std::free(listener);
        }
        std::free(owner);
    }
    xcb_disconnect(c);
    return listening;
}

// A process started for the case, ended with it.
struct Started {
    pid_t pid;
    explicit Started(pid_t p) : pid(p) {}
    ~Started() {
        if (!ProcessAlive(pid)) return;
        kill(pid, SIGTERM);
        if (WaitForExit(pid, 3000) == -1) {
            kill(pid, SIGKILL);
            WaitForExit(pid);
        }
    }
};

TEST(OtherWindowManagers, OnIcewmTileAndADialogKeepToTheAreaItLeavesBesideItsTaskbar) {
    if (QuorvelSession::exePath.empty()) GTEST_SKIP() << "no quorvel given (--quorvel=PATH)";
    x11test::BareDisplay bare;  // 800x600
    OnDisplay display(bare.Name());
    ASSERT_TRUE(display.Connected()) << bare.Name();
    // A home of its own, where icewm keeps its settings and quorvel's copy
    // its settings file; gone with the case.
    struct Home {
        std::string path;
        Home() {
            char pattern[] = "/tmp/quorvel-e2e-icewm-XXXXXX";
            if (::mkdtemp(pattern)) path = pattern;
        }
        ~Home() {
            std::error_code ignored;
            if (!path.empty()) fs::remove_all(path, ignored);
        }
    } folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string home = folder.path;
    Started icewm(Spawn({"icewm"}, "/", {"HOME=" + home}));
    ASSERT_GT(icewm.pid, 0);
    ASSERT_TRUE(WaitUntil([] { return WorkArea().Height() < ScreenRect().Height(); }))
        << "icewm published no work area less its taskbar: " << RectText(WorkArea());
    const Rect work = WorkArea();

    fs::copy_file(QuorvelSession::exePath, home + "/quorvel");
    Started quorvel(Spawn({home + "/quorvel"}, "/", {"WAYLAND_DISPLAY"}));
    ASSERT_TRUE(WaitUntil([&] { return Listening(bare.Name()); })) << "quorvel does not listen for verbs";
    auto verb = [&](const std::string& word) { return WaitForExit(Spawn({home + "/quorvel", word})); };

    std::vector<std::unique_ptr<ClientWindow>> clients;
    std::vector<Window> windows;
    for (int i = 0; i < 3; i++) {
        clients.push_back(std::make_unique<ClientWindow>());
        windows.push_back(clients.back()->Open("Client window " + std::to_string(i),
                                               Rect{40 + 30 * i, 40 + 30 * i, 340 + 30 * i, 240 + 30 * i}, kN));
        ASSERT_TRUE(windows.back()) << DescribeDesktop();
    }
    ASSERT_EQ(verb("tile"), 0);
    // Bottom of the stack first, as the windows were opened; the lower row
    // ends on the taskbar's edge, not under the taskbar.
    const std::vector<e2e::RECT> cells = e2e::TileCells(3, ToRECT(work), Gaps{});
    for (size_t i = 0; i < windows.size(); i++)
        EXPECT_TRUE(WaitUntil([&] { return FrameRect(windows[i]) == ToRect(cells[i]); }))
            << Describe(windows[i]) << ", expected " << RectText(ToRect(cells[i])) << " in " << RectText(work);

    // Opened with the pointer on the taskbar at the bottom right: the dialog
    // stands on the taskbar's edge, inside the work area.
    ASSERT_TRUE(MoveCursor(work.right - 30, (work.bottom + ScreenRect().bottom) / 2));
    ASSERT_EQ(verb("about"), 0);
    Window about = 0;
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<Window> shown = ShownWindowsOf(quorvel.pid, kAbout);
        about = shown.empty() ? 0 : shown.front();
        return about != 0;
    })) << DescribeDesktop();
    EXPECT_TRUE(WaitUntil([&] {
        const Rect r = FrameRect(about);
        return r.bottom == work.bottom && r.right <= work.right && r.top >= work.top && r.left >= work.left;
    })) << Describe(about) << " in " << RectText(work);

    EXPECT_EQ(verb("exit"), 0);
    EXPECT_EQ(WaitForExit(quorvel.pid), 0);
}

}  // namespace
}  // namespace x11e2e
