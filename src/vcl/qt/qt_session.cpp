// The end of the session on Linux: signals through a pipe into the message
// loop, and the display's loss through the process's exit (Qt ends the process
// with exit(1) when its connection breaks; the forms are asked on the way out).
// Either way the process ends: code 0 when the settings were written, 1 when
// they were not (the reason on standard error).
#include "vcl/qt/qt_session.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "platform/kernel.h"
#include "platform/profile.h"
#include "vcl/qt/qt_backend.h"

namespace vcl::qt {

namespace {

// WM_QUERYENDSESSION: may the session end?
constexpr qv::UINT kQueryEndSession = 0x0011;

int signalPipe[2] = {-1, -1};
bool ended = false;    // the program ended by itself
bool ending = false;   // the forms are being asked

void OnSignal(int) {
    const char byte = 1;
    // Nothing else is safe here; the loop does the rest.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

void OnExit() {
    if (ended || ending || !Application) return;
    // Not the program's own end: Qt gives up when the display has gone.
    // Nothing may be shown any more, but the settings can still be written.
    BackendQt().SetDisplayLost();
    EndSession();
}

}  // namespace

bool QueryEndSession() {
    if (ending || !Application) return false;
    ending = true;
    // Nobody is asked to answer a box while the session ends: a box would
    // keep the process from ending, and nobody may be there to see it.
    BackendQt().SetBoxesToStandardError(true);
    bool mayEnd = true;
    // Every window of ours is asked, as Windows asks every top-level window.
    for (TForm* form : Application->Forms()) {
        if (!form->NativeHandle) continue;
        TMessage message{kQueryEndSession, 0, 0, 0};
        vcl::DeliverMessage(*form, message);
        if (message.Result == 0) mayEnd = false;
    }
    BackendQt().SetBoxesToStandardError(false);
    ending = false;
    return mayEnd;
}

void EndSession() {
    const bool saved = QueryEndSession();
    std::fflush(stdout);
    std::fflush(stderr);
    // At once, as Windows ends the process at the session's end: no close
    // event runs, and nothing of Qt is torn down on a dead connection.
    std::_Exit(saved ? 0 : 1);
}

void EndSessionOnSignalsAndDisplayLoss() {
    if (signalPipe[0] < 0) {
        if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
        // The exit handler saves through the backend, the kernel services
        // (the program's path) and the profile services. Objects made after
        // a handler is registered are destroyed before it runs, so these are
        // made first: they then outlive it.
        BackendQt();
        qv::Kernel();
        qv::Profile();
        std::atexit(OnExit);
    }
    // Watched once the loop runs (a signal before that waits in the pipe).
    BackendQt().PostCall([] {
        auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &BackendQt().Qt());
        QObject::connect(notifier, &QSocketNotifier::activated, [] {
            char bytes[16];
            while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {}
            EndSession();
        });
    });
}

void WatchDescriptor(int fd, std::function<bool()> onReadable) {
    BackendQt().PostCall([fd, onReadable = std::move(onReadable)] {
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, &BackendQt().Qt());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, onReadable] {
            // A descriptor at its end stays readable: it is let go, or the
            // loop would spin on it.
            if (!onReadable()) notifier->deleteLater();
        });
    });
}

void ProgramEnded() { ended = true; }

}  // namespace vcl::qt
