# End-to-end tests of the native Linux program (preset linux-x11):
# e2e_x11_tests drives the real quorvel the way a person uses it (clicks on its
# docked tray icon, menu access keys, dialog keys) on a display with openbox
# and a tray host, and reads the client windows (quorvel-test-window) back
# through EWMH. Run by `make test-x11-e2e` on a private display
# (scripts/with-openbox.sh), not by CTest: the suite needs the display to
# itself, and quorvel comes from cmake/Qt.cmake.

file(GLOB E2E_X11_SOURCES CONFIGURE_DEPENDS tests/e2e_x11/*.cpp tests/e2e_shared/*.cpp)
add_executable(e2e_x11_tests ${E2E_X11_SOURCES})
target_include_directories(e2e_x11_tests PRIVATE tests)
target_link_libraries(e2e_x11_tests PRIVATE GTest::gtest PkgConfig::XCB)
add_dependencies(e2e_x11_tests quorvel-test-window)

# e2e_sni_tests: the same program on a status notifier tray (xfce4-panel's,
# scripts/with-xfce.sh), read through the same driver. Run by
# `make test-x11-sni`.
add_executable(e2e_sni_tests tests/e2e_sni/sni_tray_test.cpp tests/e2e_x11/sni_tray.cpp
               tests/e2e_x11/x11_driver.cpp)
target_include_directories(e2e_sni_tests PRIVATE tests)
target_link_libraries(e2e_sni_tests PRIVATE GTest::gtest PkgConfig::XCB)
