// The win32 backend's controls: a native child window per control, made once
// and kept, each linked back to its framework control. The framework holds
// the state; a change made by code is pushed here, a change made by the user
// is reported to the framework, which decides (a disabled control takes no
// input) and is then shown again as the framework has it.
//   TButton      BUTTON, BS_PUSHBUTTON / BS_DEFPUSHBUTTON
//   TCheckBox    BUTTON, BS_CHECKBOX
//   TEdit        EDIT with a sunken edge
//   TGroupBox    BUTTON, BS_GROUPBOX, holding its controls as children
//   TRadioGroup  a group box holding one BS_RADIOBUTTON per item
//   TLabel       STATIC
//   TImage       a window of our own that draws the bitmap
#include <algorithm>
#include <vector>

#include "platform/win32/win32_text.h"
#include "vcl/win32/win32_backend.h"

#include <commctrl.h>

namespace vcl::win32 {

namespace {

constexpr wchar_t kPictureClass[] = L"QuorvelPicture";
constexpr UINT_PTR kSubclassId = 1;

HINSTANCE Instance() { return ::GetModuleHandleW(nullptr); }

::HWND NativeOf(const TControl& c) { return reinterpret_cast<::HWND>(c.NativeHandle); }

void RegisterPictureClass() {
    static bool registered = false;
    if (registered) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Win32Backend::PictureProc;
    wc.hInstance = Instance();
    wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = kPictureClass;
    ::RegisterClassExW(&wc);
    registered = true;
}

// The common-controls library is loaded when the first control is made, not
// at start: a program that rests in the tray and never opens a dialog does
// not carry it. Loaded by name, it is the version the manifest asks for.
struct CommonControls {
    using SetSubclassFn = BOOL(WINAPI*)(::HWND, SUBCLASSPROC, UINT_PTR, DWORD_PTR);
    using RemoveSubclassFn = BOOL(WINAPI*)(::HWND, SUBCLASSPROC, UINT_PTR);
    using DefSubclassFn = LRESULT(WINAPI*)(::HWND, UINT, WPARAM, LPARAM);
    using InitFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);

    SetSubclassFn setSubclass = nullptr;
    RemoveSubclassFn removeSubclass = nullptr;
    DefSubclassFn defSubclass = nullptr;

    CommonControls() {
        HMODULE library = ::LoadLibraryW(L"comctl32.dll");
        if (!library) return;
        // Named exports in version 6; older ones have them by ordinal only.
        auto find = [library](const char* name, WORD ordinal) {
            FARPROC f = ::GetProcAddress(library, name);
            if (!f && ordinal) f = ::GetProcAddress(library, MAKEINTRESOURCEA(ordinal));
            return reinterpret_cast<void*>(f);
        };
        // Version 6 registers its button, edit and static classes here, so
        // the dialogs are drawn in the system's visual style.
        if (auto init = reinterpret_cast<InitFn>(find("InitCommonControlsEx", 0)); init) {
            INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES};
            init(&icc);
        }
        auto set = reinterpret_cast<SetSubclassFn>(find("SetWindowSubclass", 410));
        auto remove = reinterpret_cast<RemoveSubclassFn>(find("RemoveWindowSubclass", 412));
        auto def = reinterpret_cast<DefSubclassFn>(find("DefSubclassProc", 413));
        // All three or none: a subclass that could not be removed or passed on
        // must not be set.
        if (set && remove && def) {
            setSubclass = set;
            removeSubclass = remove;
            defSubclass = def;
        }
    }
};

const CommonControls& Comctl() {
    static const CommonControls library;
    return library;
}

void Subclass(::HWND hwnd, Win32Backend* backend) {
    if (Comctl().setSubclass)
        Comctl().setSubclass(hwnd, Win32Backend::ControlSubclassProc, kSubclassId,
                             reinterpret_cast<DWORD_PTR>(backend));
}

std::wstring TextOf(::HWND hwnd) {
    const int length = ::GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int got = ::GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(std::max(got, 0)));
    return text;
}

}  // namespace

ControlLink* Win32Backend::FindLink(::HWND hwnd) {
    auto it = links_.find(hwnd);
    return it == links_.end() ? nullptr : &it->second;
}

::HWND Win32Backend::ContainerOf(TControl& control) {
    TWinControl* parent = control.Parent;
    return parent ? NativeOf(*parent) : nullptr;
}

void Win32Backend::Unlink(::HWND hwnd) {
    ControlLink* link = FindLink(hwnd);
    if (!link) return;
    // Reached from a control's destructor too: no virtual calls on it here.
    if (link->control->NativeHandle == reinterpret_cast<qv::HWND>(hwnd)) {
        radioItems_.erase(link->control);
        link->control->NativeHandle = nullptr;
    }
    links_.erase(hwnd);
}

// --- creation -------------------------------------------------------------------------------

void Win32Backend::CreateControl(TControl& control) {
    ::HWND parent = ContainerOf(control);
    if (!parent || control.HandleAllocated()) return;
    Comctl();  // before the first control: the classes are its
    const wchar_t* cls = L"BUTTON";
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    DWORD exStyle = 0;
    std::wstring text = qv::win32::Widen(control.Caption.Get());
    switch (control.Kind()) {
        case TControlKind::Button:
            style |= WS_TABSTOP | (static_cast<TButton&>(control).Default.Get() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
            break;
        // The framework toggles and selects; the native boxes only show.
        case TControlKind::CheckBox: style |= WS_TABSTOP | BS_CHECKBOX; break;
        case TControlKind::Edit:
            cls = L"EDIT";
            style |= WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT;
            exStyle = WS_EX_CLIENTEDGE;
            text = qv::win32::Widen(static_cast<TEdit&>(control).Text.Get());
            break;
        case TControlKind::GroupBox:
        case TControlKind::RadioGroup:
            // A box holds its controls as children, so they move, hide and
            // grey out with it.
            style |= BS_GROUPBOX;
            exStyle = WS_EX_CONTROLPARENT;
            break;
        case TControlKind::Label:
            cls = L"STATIC";
            style |= SS_LEFT;
            break;
        case TControlKind::Image:
            RegisterPictureClass();
            cls = kPictureClass;
            text.clear();
            break;
        case TControlKind::Form: return;
    }
    if (control.Visible) style |= WS_VISIBLE;
    if (!control.Enabled) style |= WS_DISABLED;

    ::HWND hwnd = ::CreateWindowExW(exStyle, cls, text.c_str(), style, 0, 0, 0, 0, parent, nullptr, Instance(),
                                    nullptr);
    if (!hwnd) return;
    links_[hwnd] = ControlLink{&control, -1};
    control.NativeHandle = reinterpret_cast<qv::HWND>(hwnd);
    if (control.Kind() != TControlKind::Image) Subclass(hwnd, this);
    ApplyFont(control);
    {
        PushGuard pushing(*this);
        if (control.Kind() == TControlKind::CheckBox)
            ::SendMessageW(hwnd, BM_SETCHECK, static_cast<TCheckBox&>(control).Checked.Get() ? BST_CHECKED : BST_UNCHECKED, 0);
        if (control.Kind() == TControlKind::RadioGroup) CreateRadioItems(static_cast<TRadioGroup&>(control));
    }
    PlaceControl(control);
}

void Win32Backend::DestroyControl(TControl& control) {
    // Called from the control's destructor: no virtual calls on it here.
    ::HWND hwnd = NativeOf(control);
    radioItems_.erase(&control);
    // The window may have gone with its form already.
    if (::IsWindow(hwnd) && FindLink(hwnd)) ::DestroyWindow(hwnd);
    links_.erase(hwnd);
    control.NativeHandle = nullptr;
}

void Win32Backend::ApplyFont(TControl& control) {
    TForm* form = control.ParentForm();
    FormWindow* fw = form ? FindForm(*form) : nullptr;
    if (!fw || !fw->font) return;
    const WPARAM font = reinterpret_cast<WPARAM>(fw->font);
    ::SendMessageW(NativeOf(control), WM_SETFONT, font, TRUE);
    if (control.Kind() == TControlKind::RadioGroup) {
        for (::HWND item : radioItems_[static_cast<TRadioGroup*>(&control)])
            ::SendMessageW(item, WM_SETFONT, font, TRUE);
    }
}

// --- layout -------------------------------------------------------------------------------------

// A label or check box is at least as wide as its text, so a caption is never
// cut off where the system's font runs wider than the design's; it never
// grows past its container's right edge.
int Win32Backend::FitWidth(TControl& control, int scaledWidth) {
    const TControlKind kind = control.Kind();
    if (kind != TControlKind::Label && kind != TControlKind::CheckBox) return scaledWidth;
    ::HWND hwnd = NativeOf(control);
    std::wstring text = TextOf(hwnd);
    text.erase(std::remove(text.begin(), text.end(), L'&'), text.end());
    HDC dc = ::GetDC(hwnd);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(hwnd, WM_GETFONT, 0, 0)));
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(hwnd, dc);
    TForm* form = control.ParentForm();
    FormWindow* fw = form ? FindForm(*form) : nullptr;
    const UINT dpi = fw ? fw->dpi : 96;
    int needed = size.cx;
    if (kind == TControlKind::CheckBox) needed += Scale(13 + 6, dpi);  // the box and the gap after it
    RECT container{};
    ::GetClientRect(ContainerOf(control), &container);
    const int room = container.right - Scale(control.Left, dpi);
    return std::max(scaledWidth, std::min(needed, room));
}

void Win32Backend::PlaceControl(TControl& control) {
    TForm* form = control.ParentForm();
    FormWindow* fw = form ? FindForm(*form) : nullptr;
    const UINT dpi = fw ? fw->dpi : 96;
    const int width = FitWidth(control, Scale(control.Width, dpi));
    ::MoveWindow(NativeOf(control), Scale(control.Left, dpi), Scale(control.Top, dpi), width,
                 Scale(control.Height, dpi), TRUE);
    if (control.Kind() == TControlKind::RadioGroup) LayoutRadioItems(static_cast<TRadioGroup&>(control));
}

// --- radio groups ---------------------------------------------------------------------------------

void Win32Backend::CreateRadioItems(TRadioGroup& group) {
    std::vector<::HWND>& items = radioItems_[&group];
    for (::HWND item : items) {
        links_.erase(item);
        ::DestroyWindow(item);
    }
    items.clear();
    ::HWND box = NativeOf(group);
    TStrings* strings = group.Items();
    for (int i = 0; i < strings->Count(); i++) {
        const std::wstring text = qv::win32::Widen((*strings)[i]);
        DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_RADIOBUTTON | WS_TABSTOP;
        if (i == 0) style |= WS_GROUP;
        if (!group.Enabled) style |= WS_DISABLED;
        ::HWND item = ::CreateWindowExW(0, L"BUTTON", text.c_str(), style, 0, 0, 0, 0, box, nullptr, Instance(),
                                        nullptr);
        if (!item) continue;
        links_[item] = ControlLink{&group, i};
        Subclass(item, this);
        items.push_back(item);
    }
    ApplyFont(group);
    LayoutRadioItems(group);
    SyncRadioChecks(group);
}

// The items fill the box below its caption, column by column (down first,
// then across), each column an equal share of the width and each row an
// equal share of the height.
void Win32Backend::LayoutRadioItems(TRadioGroup& group) {
    auto it = radioItems_.find(&group);
    if (it == radioItems_.end() || it->second.empty()) return;
    const std::vector<::HWND>& items = it->second;
    TForm* form = group.ParentForm();
    FormWindow* fw = form ? FindForm(*form) : nullptr;
    const UINT dpi = fw ? fw->dpi : 96;

    ::HWND box = NativeOf(group);
    HDC dc = ::GetDC(box);
    HGDIOBJ old = ::SelectObject(dc, fw && fw->font ? static_cast<HGDIOBJ>(fw->font) : ::GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, old);
    ::ReleaseDC(box, dc);

    RECT client{};
    ::GetClientRect(box, &client);
    const int count = static_cast<int>(items.size());
    const int columns = std::max(1, std::min(group.Columns, count));
    const int rows = (count + columns - 1) / columns;
    const int captionBand = static_cast<int>(metrics.tmHeight) + Scale(1, dpi);
    const int usable = std::max(0, static_cast<int>(client.bottom) - captionBand - Scale(4, dpi));
    const int rowHeight = usable / rows;
    const int top = captionBand + (usable % rows) / 2;
    const int columnWidth = (static_cast<int>(client.right) - Scale(10, dpi)) / columns;
    for (int i = 0; i < count; i++) {
        const int column = i / rows;
        const int row = i % rows;
        ::MoveWindow(items[static_cast<size_t>(i)], Scale(8, dpi) + column * columnWidth, top + row * rowHeight,
                     columnWidth, rowHeight, TRUE);
    }
}

void Win32Backend::SyncRadioChecks(TRadioGroup& group) {
    auto it = radioItems_.find(&group);
    if (it == radioItems_.end()) return;
    PushGuard pushing(*this);
    const int selected = group.ItemIndex;
    for (size_t i = 0; i < it->second.size(); i++)
        ::SendMessageW(it->second[i], BM_SETCHECK, static_cast<int>(i) == selected ? BST_CHECKED : BST_UNCHECKED, 0);
}

// --- state pushed from the framework ------------------------------------------------------------

void Win32Backend::UpdateControl(TControl& control, TControlChange what) {
    ::HWND hwnd = NativeOf(control);
    if (!hwnd) return;
    PushGuard pushing(*this);
    switch (what) {
        case TControlChange::Caption: {
            const std::wstring text = qv::win32::Widen(control.Caption.Get());
            ::SetWindowTextW(hwnd, text.c_str());
            PlaceControl(control);  // a label or box may need to grow
            break;
        }
        case TControlChange::Bounds: PlaceControl(control); break;
        case TControlChange::Enabled: {
            const BOOL enabled = control.Enabled ? TRUE : FALSE;
            ::EnableWindow(hwnd, enabled);
            // A radio group's items grey out with it and cannot be chosen.
            if (control.Kind() == TControlKind::RadioGroup)
                for (::HWND item : radioItems_[static_cast<TRadioGroup*>(&control)]) ::EnableWindow(item, enabled);
            break;
        }
        case TControlChange::Visible: ::ShowWindow(hwnd, control.Visible ? SW_SHOWNA : SW_HIDE); break;
        case TControlChange::Checked:
            if (control.Kind() == TControlKind::CheckBox)
                ::SendMessageW(hwnd, BM_SETCHECK,
                               static_cast<TCheckBox&>(control).Checked.Get() ? BST_CHECKED : BST_UNCHECKED, 0);
            break;
        case TControlChange::Text:
            if (control.Kind() == TControlKind::Edit) {
                const std::wstring text = qv::win32::Widen(static_cast<TEdit&>(control).Text.Get());
                ::SetWindowTextW(hwnd, text.c_str());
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
                ::InvalidateRect(hwnd, nullptr, TRUE);
            }
            break;
        case TControlChange::Default:
            if (control.Kind() == TControlKind::Button)
                ::SendMessageW(hwnd, BM_SETSTYLE,
                               static_cast<TButton&>(control).Default.Get() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
            break;
    }
}

void Win32Backend::FocusControl(TWinControl& control) {
    ::HWND target = NativeOf(control);
    switch (control.Kind()) {
        case TControlKind::RadioGroup: {
            // The selected item takes the focus, or the first one.
            auto it = radioItems_.find(static_cast<TRadioGroup*>(&control));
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
    if (!target || !fw || !::IsWindowVisible(fw->hwnd)) return;
    if (::GetFocus() != target) ::SetFocus(target);
    // Tabbing into an edit selects its text, ready to be typed over.
    if (control.Kind() == TControlKind::Edit) ::SendMessageW(target, EM_SETSEL, 0, -1);
}

// Enter presses the focused button, else the default one; the heavy border
// says which, as in any dialog.
void Win32Backend::ShowDefaultButton(TWinControl& parent, TControl* focused) {
    const bool buttonFocused = focused && focused->Kind() == TControlKind::Button;
    for (TControl* c : parent.Controls()) {
        if (c->Kind() == TControlKind::Button && c->HandleAllocated()) {
            auto* button = static_cast<TButton*>(c);
            const bool heavy = buttonFocused ? button == focused : button->Default.Get();
            const LONG_PTR type = ::GetWindowLongPtrW(NativeOf(*button), GWL_STYLE) & BS_TYPEMASK;
            if ((type == BS_DEFPUSHBUTTON) != heavy)
                ::SendMessageW(NativeOf(*button), BM_SETSTYLE, heavy ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
        }
        if (auto* w = dynamic_cast<TWinControl*>(c)) ShowDefaultButton(*w, focused);
    }
}

// --- what the user did --------------------------------------------------------------------------

bool Win32Backend::HandleControlMessage(::HWND parent, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (msg) {
        case WM_COMMAND: {
            if (!lParam) return false;  // a menu's or an accelerator's
            ControlLink* link = FindLink(reinterpret_cast<::HWND>(lParam));
            if (!link) return false;
            const UINT code = HIWORD(wParam);
            TControl& control = *link->control;
            result = 0;
            switch (control.Kind()) {
                case TControlKind::Button:
                    if (code == BN_CLICKED) static_cast<TButton&>(control).UserClick();
                    return true;
                case TControlKind::CheckBox:
                    if (code == BN_CLICKED) {
                        auto& box = static_cast<TCheckBox&>(control);
                        box.UserClick();
                        // Shown as the framework has it: unchanged when refused.
                        if (box.HandleAllocated())
                            ::SendMessageW(NativeOf(box), BM_SETCHECK, box.Checked.Get() ? BST_CHECKED : BST_UNCHECKED, 0);
                    }
                    return true;
                case TControlKind::RadioGroup:
                    if (code == BN_CLICKED && link->item >= 0) {
                        auto& group = static_cast<TRadioGroup&>(control);
                        group.UserSelect(link->item);
                        SyncRadioChecks(group);
                    }
                    return true;
                case TControlKind::Edit:
                    if (code == EN_CHANGE && !Pushing()) {
                        const std::wstring text = TextOf(reinterpret_cast<::HWND>(lParam));
                        static_cast<TEdit&>(control).UserSetText(qv::win32::Narrow(text.data(), text.size()));
                    }
                    return true;
                default: return true;
            }
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: {
            // Labels, boxes and buttons sit on the form's own colour.
            ::HWND root = ::GetAncestor(parent, GA_ROOT);
            FormWindow* fw = FindForm(root);
            if (!fw) return false;
            HDC dc = reinterpret_cast<HDC>(wParam);
            ::SetTextColor(dc, ColorOf(fw->form->Font.Color));
            ::SetBkColor(dc, ColorOf(fw->form->Color));
            result = reinterpret_cast<LRESULT>(BrushOf(fw->form->Color));
            return true;
        }
        default: return false;
    }
}

LRESULT CALLBACK Win32Backend::ControlSubclassProc(::HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                   DWORD_PTR data) {
    auto& b = *reinterpret_cast<Win32Backend*>(data);
    try {
        ControlLink* link = b.FindLink(hwnd);
        switch (msg) {
            case WM_COMMAND:
            case WM_CTLCOLORSTATIC:
            case WM_CTLCOLORBTN: {
                // Only boxes have controls inside; their notifications and
                // colours are answered as the form answers its own.
                LRESULT result = 0;
                if (link && link->item < 0 && b.HandleControlMessage(hwnd, msg, wParam, lParam, result)) return result;
                break;
            }
            case WM_SETFOCUS:
                if (link) {
                    if (TForm* form = link->control->ParentForm()) {
                        form->NotifyFocus(static_cast<TWinControl*>(link->control));
                        b.ShowDefaultButton(*form, link->control);
                    }
                }
                break;
            case WM_NCDESTROY:
                Comctl().removeSubclass(hwnd, ControlSubclassProc, kSubclassId);
                b.Unlink(hwnd);
                break;
            default: break;
        }
    } catch (...) {
        b.Defer(std::current_exception());
    }
    return Comctl().defSubclass(hwnd, msg, wParam, lParam);
}

// --- the picture ----------------------------------------------------------------------------------

LRESULT CALLBACK Win32Backend::PictureProc(::HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Win32Backend& b = Backend32();
    try {
        ControlLink* link = b.FindLink(hwnd);
        auto* image = link ? static_cast<TImage*>(link->control) : nullptr;
        switch (msg) {
            case WM_PAINT: {
                PAINTSTRUCT ps;
                HDC dc = ::BeginPaint(hwnd, &ps);
                RECT client;
                ::GetClientRect(hwnd, &client);
                TBitmap* bitmap = image ? image->Picture()->Bitmap() : nullptr;
                if (bitmap && bitmap->NativeImage) {
                    // Drawn at the control's size, which is the picture's scaled
                    // to the display's DPI.
                    HDC source = ::CreateCompatibleDC(dc);
                    HGDIOBJ old = ::SelectObject(source, static_cast<HGDIOBJ>(bitmap->NativeImage));
                    ::SetStretchBltMode(dc, HALFTONE);
                    ::SetBrushOrgEx(dc, 0, 0, nullptr);
                    ::StretchBlt(dc, 0, 0, client.right, client.bottom, source, 0, 0, bitmap->Width, bitmap->Height,
                                 SRCCOPY);
                    ::SelectObject(source, old);
                    ::DeleteDC(source);
                }
                ::EndPaint(hwnd, &ps);
                return 0;
            }
            case WM_ERASEBKGND: {
                RECT client;
                ::GetClientRect(hwnd, &client);
                ::FillRect(reinterpret_cast<HDC>(wParam), &client, ::GetSysColorBrush(COLOR_BTNFACE));
                return 1;
            }
            case WM_LBUTTONUP:
                // A click is a press and release on the picture.
                if (image) image->UserClick();
                return 0;
            case WM_NCDESTROY: b.Unlink(hwnd); break;
            default: break;
        }
    } catch (...) {
        b.Defer(std::current_exception());
        return 0;
    }
    return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace vcl::win32
