// Pop-up menus.
#include "vcl/Menus.h"

#include "vcl/Backend.h"
#include "vcl/Forms.h"

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

void TMenuItem::Click() {
    if (OnClick) OnClick(this);
}

void TMenuItem::Add(TMenuItem* item) { items_.push_back(item); }

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner) {}

void TPopupMenu::Popup(int X, int Y) {
    // The owning form's window comes first, then the application's window; with neither, the
    // backend gets a null owner.
    qv::HWND owner = nullptr;
    if (auto* form = dynamic_cast<TForm*>(Owner())) owner = form->Handle;
    else if (Application) owner = Application->Handle;
    vcl::Backend& backend = vcl::CurrentBackend();
    // Counts the menu as open in Application for as long as the call lasts. The destructor takes
    // the count back even when TrackPopupMenu throws.
    struct Open {
        TApplication* app;
        explicit Open(TApplication* a) : app(a) {
            if (app) app->menus_++;
        }
        ~Open() {
            if (app) app->menus_--;
        }
    };
    TMenuItem* chosen = nullptr;
    {
        Open open(Application);
        chosen = backend.TrackPopupMenu(*this, X, Y, owner);
    }
    // A separator counts as no choice, so nothing is posted for it.
    if (!chosen || chosen->IsLine()) return;
    // The command runs once the menu is gone and the current message handled.
    backend.PostCall([chosen] { RunGuarded([chosen] { chosen->Click(); }); });
}
