// The end-to-end driver's entry: GoogleTest's flags, then where the program
// under test and the window-owner helper are.
//   e2e_tests.exe --quorvel=PATH --owner=PATH [--wait-scale=N] [gtest flags]
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "e2e/desktop_driver.h"
#include "e2e/quorvel_session.h"

int main(int argc, char** argv) {
    // Inherited by every program the driver starts: a crash ends the program
    // at once instead of opening Wine's crash dialog, which would stand on the
    // desktop as one more window for the next cases to trip over.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg.rfind("--quorvel=", 0) == 0) e2e::QuorvelSession::exePath = e2e::DosPath(arg.substr(10));
        else if (arg.rfind("--owner=", 0) == 0) e2e::ForeignWindows::ownerPath = e2e::DosPath(arg.substr(8));
        else if (arg.rfind("--wait-scale=", 0) == 0 && std::atoi(arg.c_str() + 13) >= 1)
            e2e::waitScale = static_cast<DWORD>(std::atoi(arg.c_str() + 13));
        else {
            std::fprintf(stderr, "e2e_tests: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    return RUN_ALL_TESTS();
}
