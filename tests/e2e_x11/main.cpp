// The X11 end-to-end driver's entry: GoogleTest's flags, then where the
// program under test and the test-window program are. Runs on $DISPLAY,
// which must have an EWMH window manager and a tray host
// (scripts/with-openbox.sh gives both).
//   e2e_x11_tests --quorvel=PATH --test-window=PATH [gtest flags]
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "e2e_x11/quorvel_x11_session.h"
#include "e2e_x11/x11_fixture.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        auto absolute = [](const std::string& path) { return std::filesystem::absolute(path).string(); };
        if (arg.rfind("--quorvel=", 0) == 0) x11e2e::QuorvelSession::exePath = absolute(arg.substr(10));
        else if (arg.rfind("--test-window=", 0) == 0) x11e2e::clientWindowsPath = absolute(arg.substr(14));
        else {
            std::fprintf(stderr, "e2e_x11_tests: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    if (!x11e2e::Connect()) return 2;
    return RUN_ALL_TESTS();
}
