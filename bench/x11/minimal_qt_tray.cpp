// The smallest resident tray program we could write on Qt 6 Widgets, built
// with the flags that build the native quorvel: an application object, one
// system-tray icon (the same icon) with the same tip, one event loop. The
// benchmarks hold quorvel's start-up time and memory against it, so it does
// nothing else on purpose.
//
//   minimal_qt_tray            the icon and the loop, nothing more
//   minimal_qt_tray timer      plus a 500 ms timer whose ticks do nothing
//   minimal_qt_tray tick       plus, every 500 ms, a hot-corner tick's three
//                              reads from the X server, as quorvel's X11
//                              services make them (x11_reads.h)
//
// SIGTERM ends it the way it ends quorvel: the loop quits, the icon goes.
#include <QApplication>
#include <QIcon>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTimer>

#include <csignal>
#include <cstring>
#include <unistd.h>

#include "x11_reads.h"

namespace {

int quitPipe[2];

void OnTerm(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(quitPipe[1], &byte, 1);
}

}  // namespace

int main(int argc, char** argv) {
    const bool tick = argc > 1 && std::strcmp(argv[1], "tick") == 0;
    const bool timer = tick || (argc > 1 && std::strcmp(argv[1], "timer") == 0);

    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    if (pipe(quitPipe) != 0) return 1;
    std::signal(SIGTERM, OnTerm);
    QSocketNotifier onTerm(quitPipe[0], QSocketNotifier::Read);
    QObject::connect(&onTerm, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    QSystemTrayIcon icon(QIcon(QStringLiteral(":/Quorvel.ico")));
    icon.setToolTip(tick ? QStringLiteral("MinimalTrayTick") : timer ? QStringLiteral("MinimalTrayTimer")
                                                                      : QStringLiteral("MinimalTray"));
    icon.show();

    x11reads::TickReads reads;
    QTimer ticks;
    if (timer) {
        ticks.setInterval(500);
        if (tick) {
            if (!reads.Open()) return 1;
            QObject::connect(&ticks, &QTimer::timeout, [&reads] { reads.Tick(); });
        }
        ticks.start();
    }
    const int code = app.exec();
    icon.hide();
    return code;
}
