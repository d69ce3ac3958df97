// The Qt backend's controls: a widget per control, made once and kept, each
// linked back to its framework control and placed by pixel (no Qt layouts).
// The framework holds the state; a change made by code is pushed here, a
// change made by the user is reported to the framework, which decides (a
// disabled control takes no input) and is then shown as the framework has it.
//   TButton      QPushButton (the default one drawn as such)
//   TCheckBox    QCheckBox
//   TEdit        QLineEdit
//   TGroupBox    QGroupBox, holding its controls as children
//   TRadioGroup  a QGroupBox holding one QRadioButton per item
//   TLabel       QLabel
//   TImage       a widget of our own that draws the bitmap
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <algorithm>

#include "vcl/qt/qt_backend.h"

namespace vcl::qt {

namespace {

QWidget* WidgetOf(const TControl& c) { return reinterpret_cast<QWidget*>(c.NativeHandle); }

// The about picture: drawn at the control's size, which is the picture's
// scaled to the display; a click is a press and release on it.
class PictureWidget final : public QWidget {
public:
    PictureWidget(QtBackend& backend, TImage& image, QWidget* parent)
        : QWidget(parent), backend_(backend), image_(&image) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        TBitmap* bitmap = image_->Picture()->Bitmap();
        if (auto* picture = static_cast<Picture*>(bitmap->NativeImage)) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(rect(), picture->Pixels());
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == ::Qt::LeftButton && rect().contains(event->position().toPoint()))
            backend_.Guarded([this] { image_->UserClick(); });
    }

private:
    QtBackend& backend_;
    TImage* image_;
};

}  // namespace

ControlLink* QtBackend::FindLink(const QWidget* widget) {
    auto it = links_.find(widget);
    return it == links_.end() ? nullptr : &it->second;
}

QWidget* QtBackend::ContainerOf(TControl& control) {
    TWinControl* parent = control.Parent;
    if (!parent || !parent->NativeHandle) return nullptr;
    if (parent->Kind() == TControlKind::Form) {
        FormWindow* fw = FindForm(*static_cast<TForm*>(parent));
        return fw ? fw->widget : nullptr;
    }
    return WidgetOf(*parent);
}

void QtBackend::Unlink(QWidget* widget) {
    ControlLink* link = FindLink(widget);
    if (!link) return;
    links_.erase(widget);
}

// --- creation -------------------------------------------------------------------------------

void QtBackend::CreateControl(TControl& control) {
    QWidget* parent = ContainerOf(control);
    if (!parent || control.HandleAllocated()) return;
    // Laid out in the form's font: a control placed later on a window made
    // without one brings it.
    if (TForm* form = control.ParentForm())
        if (FormWindow* fw = FindForm(*form); fw && !fw->fontApplied) {
            fw->widget->setFont(FontFor(*form));
            fw->fontApplied = true;
        }
    const QString caption = ToQt(control.Caption.Get());
    QWidget* widget = nullptr;
    switch (control.Kind()) {
        case TControlKind::Button: {
            auto* button = new QPushButton(caption, parent);
            // Enter is the framework's to give; the button only shows which
            // one takes it.
            button->setAutoDefault(false);
            button->setDefault(static_cast<TButton&>(control).Default.Get());
            QObject::connect(button, &QPushButton::clicked, [this, &control] {
                if (!Pushing()) Guarded([&] { static_cast<TButton&>(control).UserClick(); });
            });
            widget = button;
            break;
        }
        case TControlKind::CheckBox: {
            auto* box = new QCheckBox(caption, parent);
            box->setChecked(static_cast<TCheckBox&>(control).Checked.Get());
            QObject::connect(box, &QCheckBox::clicked, [this, &control, box] {
                if (Pushing()) return;
                auto& check = static_cast<TCheckBox&>(control);
                Guarded([&] { check.UserClick(); });
                // Shown as the framework has it: unchanged when refused.
                PushGuard pushing(*this);
                box->setChecked(check.Checked.Get());
            });
            widget = box;
            break;
        }
        case TControlKind::Edit: {
            auto* edit = new QLineEdit(ToQt(static_cast<TEdit&>(control).Text.Get()), parent);
            // textEdited: the user's typing only, never a text set by code.
            QObject::connect(edit, &QLineEdit::textEdited, [this, &control](const QString& text) {
                Guarded([&] { static_cast<TEdit&>(control).UserSetText(FromQt(text)); });
            });
            widget = edit;
            break;
        }
        case TControlKind::GroupBox:
        case TControlKind::RadioGroup: {
            // A box holds its controls as children, so they move, hide and
            // grey out with it.
            auto* box = new QGroupBox(caption, parent);
            box->setFocusPolicy(::Qt::NoFocus);
            widget = box;
            break;
        }
        case TControlKind::Label: {
            auto* label = new QLabel(caption, parent);
            label->setTextFormat(::Qt::PlainText);
            label->setAlignment(::Qt::AlignLeft | ::Qt::AlignTop);
            widget = label;
            break;
        }
        case TControlKind::Image:
            widget = new PictureWidget(*this, static_cast<TImage&>(control), parent);
            break;
        case TControlKind::Form: return;
    }
    links_[widget] = ControlLink{&control, -1};
    control.NativeHandle = reinterpret_cast<qv::HWND>(widget);
    widget->setEnabled(control.Enabled);
    if (control.Kind() == TControlKind::RadioGroup) CreateRadioItems(static_cast<TRadioGroup&>(control));
    PlaceControl(control);
    widget->setVisible(control.Visible);
}

void QtBackend::DestroyControl(TControl& control) {
    // Called from the control's destructor: no virtual calls on it here.
    QWidget* widget = WidgetOf(control);
    if (auto items = radioItems_.find(&control); items != radioItems_.end()) {
        for (QRadioButton* item : items->second) links_.erase(item);
        radioItems_.erase(items);
    }
    // The widget may have gone with its form (or box) already.
    if (widget && FindLink(widget)) {
        links_.erase(widget);
        delete widget;
    }
    control.NativeHandle = nullptr;
}

// --- layout -------------------------------------------------------------------------------------

// A label or check box is at least as wide as its text, so a caption is never
// cut off where the display's font runs wider than the design's; it never
// grows past its container's right edge.
int QtBackend::FitWidth(TControl& control, int scaledWidth) {
    const TControlKind kind = control.Kind();
    if (kind != TControlKind::Label && kind != TControlKind::CheckBox) return scaledWidth;
    QWidget* widget = WidgetOf(control);
    QString text = ToQt(control.Caption.Get());
    if (kind == TControlKind::CheckBox) text.remove(QLatin1Char('&'));
    int needed = widget->fontMetrics().horizontalAdvance(text) + 1;
    if (kind == TControlKind::CheckBox) {
        QStyle* style = widget->style();
        needed += style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget) +
                  style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, widget) + Scale(4);
    }
    const QWidget* container = widget->parentWidget();
    const int room = container ? container->width() - Scale(control.Left) : needed;
    return std::max(scaledWidth, std::min(needed, room));
}

void QtBackend::PlaceControl(TControl& control) {
    QWidget* widget = WidgetOf(control);
    const int width = FitWidth(control, Scale(control.Width));
    int height = Scale(control.Height);
    // A label is at least a line high: a design made for a shorter font would
    // cut the characters' tops and tails off.
    if (control.Kind() == TControlKind::Label) height = std::max(height, widget->fontMetrics().height());
    widget->setGeometry(Scale(control.Left), Scale(control.Top), width, height);
    if (control.Kind() == TControlKind::RadioGroup) LayoutRadioItems(static_cast<TRadioGroup&>(control));
}

// --- radio groups ---------------------------------------------------------------------------------

void QtBackend::CreateRadioItems(TRadioGroup& group) {
    std::vector<QRadioButton*>& items = radioItems_[&group];
    for (QRadioButton* item : items) {
        links_.erase(item);
        delete item;
    }
    items.clear();
    auto* box = WidgetOf(group);
    TStrings* strings = group.Items();
    for (int i = 0; i < strings->Count(); i++) {
        auto* item = new QRadioButton(ToQt((*strings)[i]), box);
        // The framework selects; a button only shows it.
        item->setAutoExclusive(false);
        QObject::connect(item, &QRadioButton::clicked, [this, &group, i] {
            if (Pushing()) return;
            Guarded([&] { group.UserSelect(i); });
            SyncRadioChecks(group);
        });
        links_[item] = ControlLink{&group, i};
        items.push_back(item);
        item->show();
    }
    LayoutRadioItems(group);
    SyncRadioChecks(group);
}

// The items fill the box below its caption, column by column (down first,
// then across), each column an equal share of the width and each row an
// equal share of the height.
void QtBackend::LayoutRadioItems(TRadioGroup& group) {
    auto it = radioItems_.find(&group);
    if (it == radioItems_.end() || it->second.empty()) return;
    const std::vector<QRadioButton*>& items = it->second;
    QWidget* box = WidgetOf(group);
    const int count = static_cast<int>(items.size());
    const int columns = std::max(1, std::min(group.Columns, count));
    const int rows = (count + columns - 1) / columns;
    const int captionBand = box->fontMetrics().height() + Scale(1);
    const int usable = std::max(0, box->height() - captionBand - Scale(4));
    const int rowHeight = usable / rows;
    const int top = captionBand + (usable % rows) / 2;
    const int columnWidth = (box->width() - Scale(10)) / columns;
    for (int i = 0; i < count; i++) {
        const int column = i / rows;
        const int row = i % rows;
        items[static_cast<size_t>(i)]->setGeometry(Scale(8) + column * columnWidth, top + row * rowHeight,
                                                   columnWidth, rowHeight);
    }
}

void QtBackend::SyncRadioChecks(TRadioGroup& group) {
    auto it = radioItems_.find(&group);
    if (it == radioItems_.end()) return;
    PushGuard pushing(*this);
    const int selected = group.ItemIndex;
    for (size_t i = 0; i < it->second.size(); i++) it->second[i]->setChecked(static_cast<int>(i) == selected);
}

// --- state pushed from the framework ------------------------------------------------------------

void QtBackend::UpdateControl(TControl& control, TControlChange what) {
    QWidget* widget = WidgetOf(control);
    if (!widget) return;
    PushGuard pushing(*this);
    switch (what) {
        case TControlChange::Caption: {
            const QString caption = ToQt(control.Caption.Get());
            if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->setText(caption);
            else if (auto* box = qobject_cast<QGroupBox*>(widget)) box->setTitle(caption);
            else if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(caption);
            PlaceControl(control);  // a label or check box may need to grow
            break;
        }
        case TControlChange::Bounds: PlaceControl(control); break;
        case TControlChange::Enabled: widget->setEnabled(control.Enabled); break;
        case TControlChange::Visible: widget->setVisible(control.Visible); break;
        case TControlChange::Checked:
            if (auto* box = qobject_cast<QCheckBox*>(widget)) box->setChecked(static_cast<TCheckBox&>(control).Checked.Get());
            break;
        case TControlChange::Text:
            if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
                const QString text = ToQt(static_cast<TEdit&>(control).Text.Get());
                if (edit->text() != text) edit->setText(text);
            }
            break;
        case TControlChange::ItemIndex:
            if (control.Kind() == TControlKind::RadioGroup) SyncRadioChecks(static_cast<TRadioGroup&>(control));
            break;
        case TControlChange::Items:
            if (control.Kind() == TControlKind::RadioGroup) CreateRadioItems(static_cast<TRadioGroup&>(control));
            break;
        case TControlChange::Picture:
            if (control.Kind() == TControlKind::Image) {
                PlaceControl(control);
                widget->update();
            }
            break;
        case TControlChange::Default:
            if (auto* button = qobject_cast<QPushButton*>(widget)) button->setDefault(static_cast<TButton&>(control).Default.Get());
            break;
    }
}

void QtBackend::FocusControl(TWinControl& control) {
    QWidget* target = WidgetOf(control);
    switch (control.Kind()) {
        case TControlKind::RadioGroup: {
            // The selected item takes the focus, or the first one.
            auto it = radioItems_.find(&control);
            if (it == radioItems_.end() || it->second.empty()) return;
            const int selected = static_cast<TRadioGroup&>(control).ItemIndex;
            target = it->second[static_cast<size_t>(std::max(0, selected))];
            break;
        }
        case TControlKind::GroupBox:
        case TControlKind::Form: return;
        default: break;
    }
    TForm* form = control.ParentForm();
    FormWindow* fw = form ? FindForm(*form) : nullptr;
    // A hidden form is given the focus when it is shown and activated.
    if (!target || !fw || !fw->widget->isVisible()) return;
    // As the keyboard moves it, so the focused control is drawn as such.
    if (!target->hasFocus()) target->setFocus(::Qt::TabFocusReason);
    // Tabbing into an edit selects its text, ready to be typed over.
    if (auto* edit = qobject_cast<QLineEdit*>(target)) edit->selectAll();
    // The focus event may come later (the window is not active yet): the
    // framework hears of the move now.
    FocusMoved(target);
}

void QtBackend::FocusMoved(QWidget* now) {
    ControlLink* link = now ? FindLink(now) : nullptr;
    if (!link) return;
    TForm* form = link->control->ParentForm();
    if (!form) return;
    form->NotifyFocus(static_cast<TWinControl*>(link->control));
    ShowDefaultButton(*form, link->control);
}

// Enter presses the focused button, else the default one; the button drawn
// as the default says which, as in any dialog.
void QtBackend::ShowDefaultButton(TWinControl& parent, TControl* focused) {
    const bool buttonFocused = focused && focused->Kind() == TControlKind::Button;
    for (TControl* c : parent.Controls()) {
        if (c->Kind() == TControlKind::Button && c->HandleAllocated()) {
            auto* button = static_cast<TButton*>(c);
            const bool heavy = buttonFocused ? button == focused : button->Default.Get();
            auto* widget = static_cast<QPushButton*>(WidgetOf(*button));
            if (widget->isDefault() != heavy) widget->setDefault(heavy);
        }
        if (auto* w = dynamic_cast<TWinControl*>(c)) ShowDefaultButton(*w, focused);
    }
}

}  // namespace vcl::qt
