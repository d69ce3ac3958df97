// The Qt backend's message loop on a real display: calls posted to it, the
// timer, the quit message, pop-up menus with their access keys, message
// boxes, the tray icon's callback and the end of the session.
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QTextDocument>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/shell.h"
#include "qt/qt_fixture.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Menus.h"
#include "vcl/SysUtils.h"
#include "vcl/qt/qt_session.h"
#include "vcl/qt/qt_shell.h"

using namespace qttest;

namespace {

// A main form that records the messages it is sent.
class RecordingForm : public TForm {
public:
    explicit RecordingForm(TComponent* owner) : TForm(owner) {}
    void Dispatch(TMessage& message) override {
        received.push_back(message);
        TForm::Dispatch(message);
    }
    std::vector<TMessage> received;
};

class LoopTest : public QtTest {
protected:
    void SetUp() override {
        QtTest::SetUp();
        main_ = MakeForm<RecordingForm>();
    }

    // Runs `action` once the menu that TrackPopupMenu is about to open is up
    // (and `after` holds). A menu that never comes leaves nothing waiting
    // beyond the test.
    void WhenMenuOpens(std::function<void(QMenu*)> action, std::function<bool()> after = {}) {
        auto* poll = new QTimer(&waiting_);
        QObject::connect(poll, &QTimer::timeout, [poll, action, after] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible() || (after && !after())) return;
            poll->stop();
            poll->deleteLater();
            action(menu);
        });
        poll->start(10);
    }

    // The message box shown now, or nullptr.
    static QMessageBox* VisibleBox() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) return b;
        return nullptr;
    }
    // The message box about to be shown, once it is up (nullptr when none comes).
    static QMessageBox* ShownBox() {
        RunUntil([] { return VisibleBox() != nullptr; });
        return VisibleBox();
    }

    RecordingForm* main_ = nullptr;
    QObject waiting_;
};

TEST_F(LoopTest, PostedCallsRunInOrderFromTheLoop) {
    std::string order;
    Backend().PostCall([&] { order += "a"; });
    Backend().PostCall([&] { order += "b"; });
    order += "posted;";
    while (order.size() < 9) ASSERT_TRUE(Backend().WaitAndDispatch());
    EXPECT_EQ(order, "posted;ab");
}

TEST_F(LoopTest, QuitIsTakenOnceAndEndsAModalLoop) {
    auto* dialog = MakeForm<TestDialog>();
    Backend().PostCall([] { Application->Terminate(); });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_TRUE(Application->Terminated());
    // The quit message was retrieved: the next wait waits for real work.
    Backend().PostCall([] {});
    EXPECT_TRUE(Backend().WaitAndDispatch());
}

// While a modal dialog is open the program goes on: its timer ticks and calls
// posted to the loop (the tray icon's clicks come that way) run.
TEST_F(LoopTest, TimerAndPostedCallsGoOnDuringAModalDialog) {
    auto* dialog = MakeForm<TestDialog>();
    auto* timer = new TTimer(main_);
    timer->Interval = 20;
    int ticks = 0;
    timer->OnTimer = [&](TObject*) {
        if (++ticks == 3) Backend().PostCall([&] { dialog->Ok->UserClick(); });
    };
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_GE(ticks, 3);
    // Stopped, it ticks no more.
    timer->Enabled = false;
    const int stopped = ticks;
    RunUntil([] { return false; }, 120);
    EXPECT_EQ(ticks, stopped);
}

TEST_F(LoopTest, PopupMenuReturnsTheItemOfTheAccessKey) {
    auto* menu = new TPopupMenu(main_);
    auto item = [&](const char* caption) {
        auto* i = new TMenuItem(main_);
        i->Caption = caption;
        menu->Items()->Add(i);
        return i;
    };
    TMenuItem* close = item("ウインドウを閉じる(&W)");
    item("-");
    TMenuItem* tidy = item("ウインドウを整頓する(&A)");
    TMenuItem* exit = item("Quorvel終了(&X)");
    struct Case {
        int key;
        QString text;
        TMenuItem* expected;
    };
    for (const Case& c : {Case{Qt::Key_X, "x", exit}, Case{Qt::Key_W, "w", close}, Case{Qt::Key_A, "a", tidy},
                          Case{Qt::Key_Escape, "", nullptr}}) {
        QPoint shownAt;
        WhenMenuOpens([&](QMenu* open) {
            shownAt = open->pos();
            PressKey(open, c.key, Qt::NoModifier, c.text);
        });
        EXPECT_EQ(Backend().TrackPopupMenu(*menu, 200, 150, nullptr), c.expected) << c.text.toStdString();
        // Its top-left corner where it was asked for.
        EXPECT_EQ(shownAt, Backend().ScreenOrigin() + QPoint(200, 150));
    }
}

// A dialog hidden just before the menu opened: the window manager moves the
// focus for it once the menu is up, to none of the program's windows, and Qt
// closes its pop-ups when the application loses the focus. The click on the
// tray icon is not lost: the menu is up again where it was, answers its
// access keys, and Esc or a click elsewhere still close it.
TEST_F(LoopTest, PopupMenuStaysAcrossAFocusChangeTheUserDidNotMake) {
    auto* menu = new TPopupMenu(main_);
    auto* tidy = new TMenuItem(main_);
    tidy->Caption = "ウインドウを整頓する(&A)";
    menu->Items()->Add(tidy);
    auto* dialog = MakeForm<TestDialog>();
    auto clickElsewhere = [](QMenu* open) {
        const QPointF outside(-20, -20);
        QMouseEvent press(QEvent::MouseButtonPress, outside, open->mapToGlobal(outside), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(open, &press);
    };
    struct Case {
        const char* name;
        std::function<void(QMenu*)> answer;
        TMenuItem* expected;
    };
    for (const Case& c : {Case{"access key", [](QMenu* m) { PressKey(m, Qt::Key_A, Qt::NoModifier, "a"); }, tidy},
                          Case{"Esc", [](QMenu* m) { PressKey(m, Qt::Key_Escape); }, nullptr},
                          Case{"click elsewhere", clickElsewhere, nullptr}}) {
        dialog->Show();
        QWidget* shown = WindowOf(*dialog);
        shown->activateWindow();
        ASSERT_TRUE(RunUntil([&] { return QGuiApplication::focusWindow() == shown->windowHandle(); }));
        bool focusLost = false;
        QObject watching;
        QObject::connect(qApp, &QGuiApplication::applicationStateChanged, &watching,
                         [&](Qt::ApplicationState state) { focusLost |= state != Qt::ApplicationActive; });
        QPoint shownAt;
        WhenMenuOpens([&](QMenu* open) {
            dialog->Hide();
            // Should the focus stay, the menu is closed so as to end.
            if (!RunUntil([&] { return focusLost; })) return (void)open->close();
            WhenMenuOpens([&](QMenu* again) {
                shownAt = again->pos();
                c.answer(again);
            });
        });
        EXPECT_EQ(Backend().TrackPopupMenu(*menu, 200, 150, nullptr), c.expected) << c.name;
        EXPECT_TRUE(focusLost) << c.name << ": the window manager did not move the focus";
        EXPECT_EQ(shownAt, Backend().ScreenOrigin() + QPoint(200, 150)) << c.name;
    }
}

// The bottom line of _NET_WORKAREA on the root, -1 while there is none.
int PublishedBottom() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 13, "_NET_WORKAREA"), nullptr);
    auto* area = xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    int bottom = -1;
    if (area && xcb_get_property_value_length(area) == 16) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(area));
        bottom = static_cast<int>(v[1] + v[3]);
    }
    std::free(area);
    std::free(atom);
    return bottom;
}

// A panel at the bottom whose room the window manager publishes in no
// _NET_WORKAREA, as i3 publishes none: a menu opened on the panel keeps to
// the services' work area, above it, where Qt's own idea of the available
// area (_NET_WORKAREA, else the whole screen) would let it cover the panel.
TEST_F(LoopTest, PopupMenuKeepsToTheServicesWorkArea) {
    auto* menu = new TPopupMenu(main_);
    for (const char* caption : {"重ねて表示する(&C)", "並べて表示する(&T)", "ウインドウを整頓する(&B)"}) {
        auto* item = new TMenuItem(main_);
        item->Caption = caption;
        menu->Items()->Add(item);
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect whole = screen->geometry();
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    {
        QWidget panel(nullptr, Qt::Window | Qt::FramelessWindowHint);
        panel.setAttribute(Qt::WA_X11NetWmWindowTypeDock);
        panel.setGeometry(whole.x(), whole.bottom() + 1 - 60, whole.width(), 60);
        const uint32_t strut[12] = {0, 0, 0, 60, 0, 0, 0, 0, 0, 0, 0, static_cast<uint32_t>(whole.width() - 1)};
        auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 21, "_NET_WM_STRUT_PARTIAL"), nullptr);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(panel.winId()), atom->atom,
                            XCB_ATOM_CARDINAL, 32, 12, strut);
        std::free(atom);
        panel.show();
        // Once openbox has published the panel's room, it is taken away.
        ASSERT_TRUE(RunUntil([&] { return PublishedBottom() == whole.bottom() + 1 - 60; }));
        auto* workarea = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 13, "_NET_WORKAREA"), nullptr);
        xcb_delete_property(c, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root, workarea->atom);
        std::free(workarea);
        // Qt flushes its connection only when it has events of its own to
        // handle; unflushed, the deletion waits for whatever comes next.
        xcb_flush(c);
        ASSERT_TRUE(RunUntil([&] { return screen->availableGeometry() == whole; }));
        qv::Desktop().EndCommand();
        const QRect area = Backend().WorkArea();
        ASSERT_EQ(area.bottom(), whole.bottom() - 60);

        QRect shown;
        WhenMenuOpens([&](QMenu* open) {
            shown = open->geometry();
            PressKey(open, Qt::Key_Escape);
        });
        const QPoint pointer = whole.bottomRight() - QPoint(80, 30) - Backend().ScreenOrigin();
        EXPECT_EQ(Backend().TrackPopupMenu(*menu, pointer.x(), pointer.y(), nullptr), nullptr);
        EXPECT_TRUE(area.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                          << shown.height();
    }
    // The panel gone, openbox publishes its area again.
    EXPECT_TRUE(RunUntil([&] { return PublishedBottom() == whole.bottom() + 1; }));
    qv::Desktop().EndCommand();
}

// The menu runs a loop of its own; a call posted before it opened still runs
// (here it closes the menu, as a click elsewhere would).
TEST_F(LoopTest, PostedCallsRunInsideAMenusLoop) {
    auto* menu = new TPopupMenu(main_);
    auto* only = new TMenuItem(main_);
    only->Caption = "並べて表示する(&T)";
    menu->Items()->Add(only);
    bool ran = false;
    Backend().PostCall([&] {
        RunUntil([] { return QApplication::activePopupWidget() != nullptr; });
        ran = true;
        if (QWidget* open = QApplication::activePopupWidget()) open->close();
    });
    EXPECT_EQ(Backend().TrackPopupMenu(*menu, 10, 10, nullptr), nullptr);
    EXPECT_TRUE(ran);
}

// A message box keeps the program's dialogs from input but not the tray
// icon: the hidden main form goes on receiving its messages.
TEST_F(LoopTest, MessageBoxAnswersAndTheTrayStaysAlive) {
    auto* dialog = MakeForm<TestDialog>();
    dialog->Show();
    qv::NOTIFYICONDATAA nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = main_->Handle;
    nid.uID = 100;
    nid.uFlags = qv::NIF_MESSAGE | qv::NIF_TIP;
    nid.uCallbackMessage = qv::WM_USER + 1;
    ASSERT_EQ(qv::Shell_NotifyIconA(qv::NIM_ADD, &nid), qv::TRUE);

    bool enabledDuring = true;
    Backend().PostCall([&] {
        QMessageBox* box = ShownBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QStringLiteral("書き込めません."));
        enabledDuring = WindowOf(*dialog)->isEnabled();
        vcl::qt::Tray().Activated(nid.hWnd, 100, qv::WM_RBUTTONDOWN);
        RunUntil([&] { return !main_->received.empty(); });
        PressKey(box, Qt::Key_Return);
    });
    EXPECT_EQ(Application->MessageBox("書き込めません.", "Quorvel", qv::MB_OK | qv::MB_ICONSTOP), qv::IDOK);
    EXPECT_FALSE(enabledDuring);
    EXPECT_TRUE(WindowOf(*dialog)->isEnabled());
    ASSERT_EQ(main_->received.size(), 1u);
    qv::Shell_NotifyIconA(qv::NIM_DELETE, &nid);
}

// The program's exit chosen (from the tray menu) while a message box is
// open ends the box's loop, as WM_QUIT ends a Windows message box: the box
// goes, and the loops below it see the quit message. Here the box is the
// dialog's error box inside its modal showing, the environment dialog's
// "エラー" box among them.
TEST_F(LoopTest, ExitWhileAMessageBoxIsOpenEndsTheBoxAndTheLoopsBelowIt) {
    auto* dialog = MakeForm<TestDialog>();
    bool answeredByTheTest = false;
    bool boxGone = false;
    int boxResult = 0;
    dialog->Ok->OnClick = [&](TObject*) {
        boxResult = Application->MessageBox("正しい数値が入力されていません。", "エラー", qv::MB_OK | qv::MB_ICONSTOP);
        boxGone = VisibleBox() == nullptr;
        dialog->ModalResult = mrOk;
    };
    Backend().PostCall([&] { dialog->Ok->UserClick(); });
    Backend().PostCall([&] {
        QMessageBox* box = ShownBox();
        ASSERT_NE(box, nullptr);
        Application->Terminate();  // what the exit item does once the settings are written
        // Should the box stay, the test answers it itself, so as to end.
        QTimer::singleShot(5000, box, [&answeredByTheTest, box] {
            answeredByTheTest = true;
            box->done(0);
        });
    });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_FALSE(answeredByTheTest) << "the box waited for an answer after the exit";
    EXPECT_EQ(boxResult, qv::IDOK);
    EXPECT_TRUE(boxGone);
    EXPECT_TRUE(Application->Terminated());
    // A box asked for while the program is ending is not shown at all.
    Backend().PostQuit();
    QObject waiting;
    QTimer::singleShot(5000, &waiting, [&answeredByTheTest] {
        if (QMessageBox* box = VisibleBox()) answeredByTheTest = true, box->done(0);
    });
    EXPECT_EQ(Application->MessageBox("遅すぎる", "Quorvel", qv::MB_OK), qv::IDOK);
    EXPECT_FALSE(answeredByTheTest);
    EXPECT_FALSE(Backend().WaitAndDispatch()) << "the quit message is left for the loop";
}

// A message box shows its text as written: a path or a typed value with
// markup in it is not taken as rich text.
TEST_F(LoopTest, MessageBoxTextIsPlainText) {
    const std::string text = "/home/<b>me</b>/Quorvel.ini に書き込めません.";
    bool rich = true;
    QString shown;
    Backend().PostCall([&] {
        QMessageBox* box = ShownBox();
        ASSERT_NE(box, nullptr);
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        shown = label->text();
        rich = label->textFormat() == Qt::RichText ||
               (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        PressKey(box, Qt::Key_Return);
    });
    EXPECT_EQ(Application->MessageBox(text, "Quorvel", qv::MB_OK | qv::MB_ICONSTOP), qv::IDOK);
    EXPECT_EQ(shown.toStdString(), text);
    EXPECT_FALSE(rich) << "the box takes its text as rich text";
}

// --- the tray icon ------------------------------------------------------------------------

TEST_F(LoopTest, TrayClicksArriveAsTheCallbackMessage) {
    qv::NOTIFYICONDATAA nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = main_->Handle;
    nid.uID = 100;
    nid.uFlags = qv::NIF_MESSAGE | qv::NIF_ICON | qv::NIF_TIP;
    nid.uCallbackMessage = qv::WM_USER + 1;
    nid.hIcon = Application->Icon();
    std::snprintf(nid.szTip, sizeof nid.szTip, "Quorvel ver.1.7");
    ASSERT_NE(nid.hIcon, nullptr) << "the icon resource";
    ASSERT_EQ(qv::Shell_NotifyIconA(qv::NIM_ADD, &nid), qv::TRUE);
    EXPECT_EQ(qv::Shell_NotifyIconA(qv::NIM_ADD, &nid), qv::FALSE) << "the same icon twice";

    // The display's tray host takes it.
    EXPECT_TRUE(RunUntil([] { return vcl::qt::Tray().Docked(); }));

    for (qv::LPARAM mouse : {qv::LPARAM{qv::WM_LBUTTONDOWN}, qv::LPARAM{qv::WM_RBUTTONDOWN}})
        vcl::qt::Tray().Activated(nid.hWnd, 100, mouse);
    vcl::qt::Tray().Activated(nid.hWnd, 101, qv::WM_LBUTTONDOWN);  // no such icon
    // Posted, not sent: nothing arrives before the loop runs.
    EXPECT_TRUE(main_->received.empty());
    ASSERT_TRUE(RunUntil([&] { return main_->received.size() >= 2; }));
    RunUntil([] { return false; }, 50);
    ASSERT_EQ(main_->received.size(), 2u);
    EXPECT_EQ(main_->received[0].Msg, qv::WM_USER + 1);
    EXPECT_EQ(main_->received[0].WParam, 100u);
    EXPECT_EQ(main_->received[0].LParam, qv::WM_LBUTTONDOWN);
    EXPECT_EQ(main_->received[1].LParam, qv::WM_RBUTTONDOWN);

    nid.uFlags = 0;
    EXPECT_EQ(qv::Shell_NotifyIconA(qv::NIM_DELETE, &nid), qv::TRUE);
    EXPECT_EQ(qv::Shell_NotifyIconA(qv::NIM_DELETE, &nid), qv::FALSE);
    vcl::qt::Tray().Activated(nid.hWnd, 100, qv::WM_LBUTTONDOWN);
    RunUntil([] { return false; }, 50);
    EXPECT_EQ(main_->received.size(), 2u);
}

// --- the end of the session ---------------------------------------------------------------

// Every window of the program is asked; one that says no makes the answer
// no (its close query's error was written to standard error, not shown).
TEST_F(LoopTest, SessionEndAsksEveryWindow) {
    auto* dialog = MakeForm<TestDialog>();
    dialog->HandleNeeded();
    int asked = 0;
    dialog->OnCloseQuery = [&](TObject*, bool& canClose) {
        asked++;
        canClose = false;
    };
    EXPECT_FALSE(vcl::qt::QueryEndSession());
    EXPECT_EQ(asked, 1);
    ASSERT_GE(main_->received.size(), 1u);
    EXPECT_EQ(main_->received.back().Msg, 0x0011u);  // WM_QUERYENDSESSION
    dialog->OnCloseQuery = nullptr;
    EXPECT_TRUE(vcl::qt::QueryEndSession());
}

// A signal ends the session, and it cannot be refused: a close query that
// cannot write the settings says why on standard error, nothing waits for
// an answer, and the process ends with code 1. When every window agrees the
// code is 0.
TEST_F(LoopTest, SessionEndEndsTheProcessWithTheErrorOnStandardError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    main_->OnCloseQuery = [](TObject*, bool&) { throw Exception("/tmp/q/Quorvel.ini に書き込めません"); };
    EXPECT_EXIT(vcl::qt::EndSession(), ::testing::ExitedWithCode(1), "Quorvel.ini に書き込めません");
    main_->OnCloseQuery = nullptr;
    EXPECT_EXIT(vcl::qt::EndSession(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
