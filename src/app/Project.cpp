// The entry: the single-instance guard, the forms, the message loop.
#include "app/Project.h"

#include <memory>

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "app/Unit5.h"
#include "app/Unit7.h"
#include "app/Verbs.h"
#include "platform/desktop.h"
#include "platform/kernel.h"
#include "platform/move_once.h"
#include "vcl/Backend.h"
#include "vcl/SysUtils.h"

int QuorvelMain() {
    // Only the mutex's existence matters: it is never waited on, and its
    // handle stays open for as long as the process runs.
    qv::CreateMutexA(nullptr, qv::FALSE, "Quorvel");
    if (qv::GetLastError() == qv::ERROR_ALREADY_EXISTS) {
        // Whoever starts it again may not see the icon (it can sit in the
        // notification area's overflow): the running copy shows itself.
        qv::Kernel().CallRunningCopy("Quorvel");
        return 0;
    }

    // The application object is the platform's; an entry that did not make
    // one gets it here.
    std::unique_ptr<TApplication> own;
    if (!Application) own = std::make_unique<TApplication>();

    // Each window moved once per command. A command has ended when the loop
    // that ran it goes back to waiting; a call posted to the loop comes
    // through any loop, the system's own menus' and message boxes' included.
    // The windows the system refused the command are named after it.
    qv::MoveOnceDesktop moveOnce(qv::Desktop(), [] {
        vcl::CurrentBackend().PostCall([] {
            qv::Desktop().EndCommand();
            if (Form1) Form1->TellRefused();
        });
    });
    struct Installed {
        qv::DesktopServices* previous;
        ~Installed() {
            qv::Desktop().EndCommand();
            qv::SetDesktop(previous);
        }
    } installed{qv::SetDesktop(&moveOnce)};
    try {
        Application->Initialize();
        // Listening before the icon appears: a later copy started as soon as
        // the icon shows (a script, a key binding) finds someone to ask. What
        // it asks waits for the loop, by which time the forms are all made.
        qv::Kernel().ListenForLaterCopies("Quorvel", [] {
            RunGuarded([] {
                if (Form1) Form1->ShowRunning();
            });
        });
        qv::Kernel().ListenForRequests("Quorvel", verbs::Run);
        Application->CreateForm(Form1);
        Application->CreateForm(Form2);
        Application->CreateForm(Form3);
        Application->CreateForm(Form5);
        Application->CreateForm(Form7);
        qv::Desktop().ShowWindow(Application->Handle, qv::SW_HIDE);
        Application->ShowMainForm = false;
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(e);
    }
    return 0;
}
