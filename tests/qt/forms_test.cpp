// The Qt backend's forms and controls on a real display: the design's
// geometry at the display's scale, where a shown window really lies, the
// dialogs' keys, and what the user's input does to the framework's state.
#include <QCheckBox>
#include <QCursor>
#include <QFont>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>

#include "platform/desktop.h"
#include "qt/qt_fixture.h"
#include "vcl/ExtCtrls.h"

using namespace qttest;

namespace {

int MulDiv96(int v, int dpi) { return (v * dpi + 48) / 96; }

// A dialog with a box, an edit inside it and a radio group, placed as the
// program's dialogs place theirs.
class FieldsDialog : public TestDialog {
public:
    explicit FieldsDialog(TComponent* owner) : TestDialog(owner) {
        Box = Place(this, new TGroupBox(this), "GroupBox1", 10, 5, 223, 81);
        Box->Caption = "画面の左と上のオフセット設定";
        // Made first, but second in the tab order: Tab follows the
        // framework's order, not the order the widgets were made in.
        Second = Place(Box, new TEdit(this), "Edit1", 101, 54, 41, 20);
        First = Place(Box, new TEdit(this), "Edit2", 101, 22, 41, 20);
        Second->TabOrder = 1;
        First->TabOrder = 0;
        Label = Place(Box, new TLabel(this), "Label3", 16, 26, 67, 12);
        Label->Caption = "上側を空ける";
        Radio = Place(this, new TRadioGroup(this), "RadioGroup1", 8, 90, 225, 40);
        Radio->Caption = "並べ方";
        for (const char* item : {"縦・横", "縦", "横"}) Radio->Items()->Add(item);
        Radio->Columns = 3;
        Radio->ItemIndex = 0;
        Box->TabOrder = 2;
        Radio->TabOrder = 3;
    }
    TGroupBox* Box;
    TEdit* First;
    TEdit* Second;
    TLabel* Label;
    TRadioGroup* Radio;
};

class FormsTest : public QtTest {
protected:
    void SetUp() override {
        QtTest::SetUp();
        MakeForm<TForm>();  // the hidden main form, as in the program
    }
};

// --- geometry ------------------------------------------------------------------------

class ScaleTest : public FormsTest, public ::testing::WithParamInterface<int> {};

TEST_P(ScaleTest, DesignIsScaledFromNinetySixDpi) {
    const int dpi = GetParam();
    Backend().OverrideDpiForTests(dpi);
    auto* dialog = MakeForm<FieldsDialog>();
    dialog->HandleNeeded();
    QWidget* window = WindowOf(*dialog);
    ASSERT_NE(window, nullptr);

    // The client area, every control relative to its container, and the font.
    EXPECT_EQ(window->size(), QSize(MulDiv96(244, dpi), MulDiv96(167, dpi)));
    EXPECT_EQ(WidgetOf(*dialog->Ok)->geometry(),
              QRect(MulDiv96(56, dpi), MulDiv96(136, dpi), MulDiv96(75, dpi), MulDiv96(25, dpi)));
    EXPECT_EQ(WidgetOf(*dialog->First)->parentWidget(), WidgetOf(*dialog->Box));
    EXPECT_EQ(WidgetOf(*dialog->First)->geometry(),
              QRect(MulDiv96(101, dpi), MulDiv96(22, dpi), MulDiv96(41, dpi), MulDiv96(20, dpi)));
    EXPECT_EQ(window->font().pixelSize(), MulDiv96(12, dpi));

    // The framework's outer size is the scaled client area plus the frame.
    const vcl::FrameExtent frame = Backend().NonClientExtent(*dialog);
    EXPECT_EQ(dialog->Width.Get(), MulDiv96(244, dpi) + frame.width);
    EXPECT_EQ(dialog->Height.Get(), MulDiv96(167, dpi) + frame.height);
    EXPECT_EQ(dialog->ClientWidth.Get(), MulDiv96(244, dpi));
}

INSTANTIATE_TEST_SUITE_P(Dpis, ScaleTest, ::testing::Values(96, 120, 144, 192));

// A dialog placed by its Width and Height before its first showing (as the
// placement near the tray does) must already have the size its window gets.
TEST_F(FormsTest, SizeForTheDisplayIsKnownBeforeTheFirstShowing) {
    Backend().OverrideDpiForTests(144);
    auto* dialog = MakeForm<FieldsDialog>();
    Backend().SizeForDisplay(*dialog);
    const int width = dialog->Width, height = dialog->Height;
    dialog->HandleNeeded();
    EXPECT_EQ(dialog->Width.Get(), width);
    EXPECT_EQ(dialog->Height.Get(), height);
    EXPECT_EQ(WindowOf(*dialog)->width(), MulDiv96(244, 144));
}

// A label is at least as wide as its text and a line high, so a font that
// runs wider or taller than the design's never cuts a caption off.
TEST_F(FormsTest, LabelsGrowToTheirText) {
    auto* dialog = MakeForm<FieldsDialog>();
    dialog->Label->Caption = "上側をかなり広く空ける";
    dialog->HandleNeeded();
    QWidget* label = WidgetOf(*dialog->Label);
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(QStringLiteral("上側をかなり広く空ける")));
    EXPECT_LE(label->geometry().right(), WidgetOf(*dialog->Box)->width());
    EXPECT_GE(label->height(), label->fontMetrics().height());
}

TEST_F(FormsTest, DialogFontIsAJapaneseFace) {
    // The design's face does not exist on Linux; the fallback has Japanese.
    EXPECT_EQ(vcl::qt::ResolveFontFace("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
}

// Where the window manager really put the frame: the client's corner on the
// root less the frame's extents, read from the server.
QRect FrameOnScreen(QWidget* window) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_translate_coordinates_reply_t* at =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, screen->root, 0, 0), nullptr);
    const char name[] = "_NET_FRAME_EXTENTS";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    xcb_get_property_reply_t* extents =
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, atom->atom, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    QRect frame;
    if (at && extents && xcb_get_property_value_length(extents) == 16) {
        const auto* e = static_cast<const uint32_t*>(xcb_get_property_value(extents));
        frame = QRect(at->dst_x - int(e[0]), at->dst_y - int(e[2]), window->width() + int(e[0] + e[1]),
                      window->height() + int(e[2] + e[3]));
    }
    std::free(at);
    std::free(atom);
    std::free(extents);
    return frame;
}

// The frame's top-left corner is at (Left, Top) and the framework's size is
// the window's with the window manager's real frame.
TEST_F(FormsTest, ShownWindowLiesWhereTheFrameworkPutsIt) {
    auto* dialog = MakeForm<FieldsDialog>();
    dialog->Left = 137;
    dialog->Top = 91;
    dialog->Show();
    QWidget* window = WindowOf(*dialog);
    const QPoint origin = Backend().ScreenOrigin();
    QRect frame;
    ASSERT_TRUE(RunUntil([&] {
        frame = FrameOnScreen(window);
        return frame.topLeft() == origin + QPoint(137, 91);
    })) << "frame at " << frame.x() << "," << frame.y();
    EXPECT_EQ(dialog->Width.Get(), frame.width());
    EXPECT_EQ(dialog->Height.Get(), frame.height());

    // Moved by someone else: the framework follows.
    window->windowHandle()->setFramePosition(origin + QPoint(300, 200));
    ASSERT_TRUE(RunUntil([&] { return dialog->Left == 300 && dialog->Top == 200; }))
        << dialog->Left.Get() << "," << dialog->Top.Get();
    EXPECT_EQ(FrameOnScreen(window).topLeft(), origin + QPoint(300, 200));
}

// Put partly outside the work area (a pointer near a panel, a frame the
// program did not know of yet), a dialog that is seen is kept inside it,
// frame and all, against the edge it crossed; the framework learns where.
TEST_F(FormsTest, AShownDialogIsKeptInsideTheWorkArea) {
    auto* dialog = MakeForm<FieldsDialog>();
    const QRect area = Backend().WorkArea();
    ASSERT_FALSE(area.isEmpty());
    const QPoint origin = Backend().ScreenOrigin();
    QWidget* window = nullptr;
    // Each place in program coordinates, before the first showing and then
    // while shown; where the frame goes, on the root.
    struct Case {
        const char* what;
        QPoint asked;
        std::function<QPoint(QSize)> expected;
    };
    const QPoint far = area.bottomRight() + QPoint(1, 1) - origin;
    const Case cases[] = {
        {"past the bottom right", far - QPoint(50, 30),
         [&](QSize size) { return area.bottomRight() + QPoint(1, 1) - QPoint(size.width(), size.height()); }},
        {"past the top left", area.topLeft() - origin - QPoint(300, 200), [&](QSize) { return area.topLeft(); }},
        {"inside", area.topLeft() - origin + QPoint(40, 30), [&](QSize) { return area.topLeft() + QPoint(40, 30); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialog->Left = c.asked.x();
        dialog->Top = c.asked.y();
        if (!window) {
            dialog->Show();
            window = WindowOf(*dialog);
        }
        QRect frame;
        const QSize size(dialog->Width, dialog->Height);
        EXPECT_TRUE(RunUntil([&] {
            frame = FrameOnScreen(window);
            return frame.topLeft() == c.expected(size) && frame.size() == size;
        })) << "frame at " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        EXPECT_TRUE(area.contains(frame));
        EXPECT_TRUE(RunUntil([&] { return QPoint(dialog->Left, dialog->Top) + origin == c.expected(size); }))
            << dialog->Left.Get() << "," << dialog->Top.Get();
    }
}

// The forms and the desktop services place by one origin, RandR's primary
// monitor (here a monitor 640 right of and 100 below the root's corner),
// which Qt's own primary screen need not follow.
TEST_F(FormsTest, FormsAndTheDesktopServicesShareOnePrimaryOrigin) {
    struct Monitors {
        Monitors() {
            ok = std::system("xrandr --setmonitor qv-left 640/169x1024/270+0+0 none >/dev/null 2>&1 && "
                             "xrandr --setmonitor '*qv-right' 640/169x900/240+640+100 none >/dev/null 2>&1") == 0;
        }
        ~Monitors() {
            (void)std::system("xrandr --delmonitor qv-right >/dev/null 2>&1; xrandr --delmonitor qv-left >/dev/null 2>&1");
            qv::Desktop().EndCommand();
        }
        bool ok = false;
    } monitors;
    ASSERT_TRUE(monitors.ok);
    qv::Desktop().EndCommand();  // the services read the monitors afresh
    EXPECT_EQ(Backend().ScreenOrigin(), QPoint(640, 100));
    qv::POINT p{0, 0};
    ASSERT_TRUE(qv::Desktop().GetCursorPos(&p));
    QPoint pointer = QCursor::pos();
    EXPECT_EQ(QPoint(p.x, p.y) + Backend().ScreenOrigin(), pointer);
}

// Minimized from outside (the hot corner, minimize-all: an ICCCM iconify
// request, as the platform services send it), a dialog brought forward by
// its menu item comes back.
TEST_F(FormsTest, BringingForwardRestoresAMinimizedDialog) {
    auto* dialog = MakeForm<TestDialog>();
    dialog->Show();
    QWidget* window = WindowOf(*dialog);
    // Iconify asks are for windows in the normal state: once it is up and active.
    ASSERT_TRUE(RunUntil([&] { return window->isActiveWindow() && !FrameOnScreen(window).isNull(); }));
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    const char name[] = "WM_CHANGE_STATE";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    xcb_client_message_event_t iconify{};
    iconify.response_type = XCB_CLIENT_MESSAGE;
    iconify.format = 32;
    iconify.window = static_cast<xcb_window_t>(window->winId());
    iconify.type = atom->atom;
    iconify.data.data32[0] = 3;  // IconicState
    std::free(atom);
    xcb_send_event(c, 0, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&iconify));
    xcb_flush(c);
    ASSERT_TRUE(RunUntil([&] { return window->isMinimized(); }));

    dialog->BringToFront();
    EXPECT_TRUE(RunUntil([&] { return !window->isMinimized() && window->isActiveWindow(); }));
}

// The about picture: its size is known at once (the dialog is sized by it),
// its pixels are drawn at the control's size.
TEST_F(FormsTest, PictureIsSizedAtOnceAndDrawnWhenShown) {
    auto* dialog = MakeForm<TestDialog>();
    auto* image = Place(dialog, new TImage(dialog), "Image2", 0, 0, 10, 10);
    image->AutoSize = true;
    image->Picture()->Bitmap()->LoadFromResourceName("ABOUTPICTURE");
    image->PictureChanged();
    EXPECT_EQ(image->Width.Get(), 320);
    EXPECT_EQ(image->Height.Get(), 120);
    dialog->Show();
    QWidget* widget = WidgetOf(*image);
    ASSERT_TRUE(RunUntil([&] { return widget->isVisible(); }));
    EXPECT_EQ(widget->size(), QSize(320, 120));
    const QImage drawn = widget->grab().toImage();
    // Drawn: the picture's colours, not the window's plain face.
    const QColor face = WindowOf(*dialog)->palette().color(QPalette::Window);
    int unlike = 0;
    for (int x = 0; x < drawn.width(); x += 16)
        for (int y = 0; y < drawn.height(); y += 16) unlike += drawn.pixelColor(x, y) != face;
    EXPECT_GT(unlike, 40);
}

// --- keys --------------------------------------------------------------------------------

TEST_F(FormsTest, ModalDialogEndsByItsKeys) {
    struct Case {
        int key;
        TModalResult expected;
    };
    for (const Case c : {Case{Qt::Key_Return, mrOk}, Case{Qt::Key_Enter, mrOk}, Case{Qt::Key_Escape, mrCancel}}) {
        auto* dialog = MakeForm<FieldsDialog>();
        int okClicks = 0;
        dialog->Ok->OnClick = [&](TObject*) { okClicks++; };
        // Enter typed into an edit presses the default button.
        dialog->SetActiveControl(dialog->First);
        Backend().PostCall([&] {
            RunUntil([&] { return WindowOf(*dialog)->isVisible(); });
            PressKey(KeyTarget(WindowOf(*dialog)), c.key);
        });
        EXPECT_EQ(dialog->ShowModal(), c.expected) << c.key;
        EXPECT_EQ(okClicks, c.expected == mrOk ? 1 : 0);
        EXPECT_FALSE(WindowOf(*dialog)->isVisible());
    }
}

TEST_F(FormsTest, TabFollowsTheFrameworksOrder) {
    auto* dialog = MakeForm<FieldsDialog>();
    dialog->Show();
    QWidget* window = WindowOf(*dialog);
    ASSERT_TRUE(RunUntil([&] { return window->isActiveWindow(); }));
    // The first stop is OK (tab order 0), then Cancel, then into the box:
    // the edit made second but ordered first.
    EXPECT_EQ(QApplication::focusWidget(), WidgetOf(*dialog->Ok));
    PressKey(KeyTarget(window), Qt::Key_Tab);
    PressKey(KeyTarget(window), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), WidgetOf(*dialog->First));
    EXPECT_EQ(dialog->ActiveControl(), dialog->First);
    PressKey(KeyTarget(window), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), WidgetOf(*dialog->Second));
    PressKey(KeyTarget(window), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), WidgetOf(*dialog->First));
    // The focused button is the one Enter presses, and is drawn so.
    PressKey(KeyTarget(window), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(dialog->ActiveControl(), dialog->Cancel);
    EXPECT_TRUE(static_cast<QPushButton*>(WidgetOf(*dialog->Cancel))->isDefault());
    EXPECT_FALSE(static_cast<QPushButton*>(WidgetOf(*dialog->Ok))->isDefault());
}

TEST_F(FormsTest, ArrowKeysChooseAmongTheRadioItems) {
    auto* dialog = MakeForm<FieldsDialog>();
    dialog->SetActiveControl(dialog->Radio);
    dialog->Show();
    QWidget* window = WindowOf(*dialog);
    ASSERT_TRUE(RunUntil([&] { return window->isActiveWindow(); }));
    const auto items = WidgetOf(*dialog->Radio)->findChildren<QRadioButton*>();
    ASSERT_EQ(items.size(), 3);
    struct Step {
        int key;
        int expected;
    };
    // Right and Down go on, Left and Up back, round the ends.
    for (const Step s : {Step{Qt::Key_Right, 1}, Step{Qt::Key_Down, 2}, Step{Qt::Key_Down, 0}, Step{Qt::Key_Up, 2},
                         Step{Qt::Key_Left, 1}}) {
        PressKey(KeyTarget(window), s.key);
        EXPECT_EQ(dialog->Radio->ItemIndex.Get(), s.expected) << s.key;
        for (int i = 0; i < 3; i++) EXPECT_EQ(items[i]->isChecked(), i == s.expected) << i;
        EXPECT_EQ(QApplication::focusWidget(), items[s.expected]);
    }
    // None chosen from code: no item shows a check.
    dialog->Radio->ItemIndex = -1;
    for (QRadioButton* item : items) EXPECT_FALSE(item->isChecked());
}

// --- the user's input --------------------------------------------------------------------

TEST_F(FormsTest, TypingReachesTheFrameworkButTextFromCodeIsNotTheUsers) {
    auto* dialog = MakeForm<FieldsDialog>();
    int changes = 0;
    dialog->First->OnChange = [&](TObject*) { changes++; };
    dialog->First->Text = "50";
    const int fromCode = changes;
    dialog->Show();
    auto* edit = static_cast<QLineEdit*>(WidgetOf(*dialog->First));
    EXPECT_EQ(edit->text(), QStringLiteral("50"));
    edit->setFocus();
    edit->selectAll();
    PressKey(edit, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
    EXPECT_EQ(dialog->First->Text.Get(), "7");
    EXPECT_EQ(changes, fromCode + 1);
}

TEST_F(FormsTest, DisabledWindowTakesNoClicks) {
    auto* dialog = MakeForm<FieldsDialog>();
    int clicks = 0;
    dialog->Ok->OnClick = [&](TObject*) { clicks++; };
    dialog->Show();
    dialog->SetWindowEnabled(false);
    EXPECT_FALSE(WidgetOf(*dialog->Ok)->isEnabled());
    static_cast<QPushButton*>(WidgetOf(*dialog->Ok))->click();
    EXPECT_EQ(clicks, 0);
    dialog->SetWindowEnabled(true);
    static_cast<QPushButton*>(WidgetOf(*dialog->Ok))->click();
    EXPECT_EQ(clicks, 1);
}

TEST_F(FormsTest, CheckBoxShowsWhatTheFrameworkDecided) {
    auto* dialog = MakeForm<TestDialog>();
    auto* box = Place(dialog, new TCheckBox(dialog), "CheckBox1", 20, 20, 49, 17);
    box->Caption = "左上";
    // A handler that puts the box back: the widget must show the result,
    // not its own toggle.
    box->OnClick = [box](TObject*) {
        if (box->Checked) box->Checked = false;
    };
    dialog->Show();
    auto* widget = static_cast<QCheckBox*>(WidgetOf(*box));
    widget->click();
    EXPECT_FALSE(box->Checked.Get());
    EXPECT_FALSE(widget->isChecked());
}

// The close button asks the form; a modal dialog ends as cancelled and its
// window stays for the next showing.
TEST_F(FormsTest, WindowManagersCloseCancelsAModalDialog) {
    auto* dialog = MakeForm<TestDialog>();
    Backend().PostCall([&] { WindowOf(*dialog)->close(); });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_NE(WindowOf(*dialog), nullptr);
}

}  // namespace
