// The X11 backend tests: GoogleTest's main, on the display that
// scripts/with-openbox.sh provides.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
