# End-to-end tests of the native Linux program on X11: e2e_x11_tests drives
# the real quorvel the way a person uses it (clicks on its docked tray icon,
# menu access keys, dialog keys) on a display with a window manager and a tray
# host, and reads the client windows back through EWMH; e2e_x11_client_windows
# holds ordinary client windows in other processes for it. Run by
# `make test-x11-e2e` on a private display, not by CTest: they need that display.

find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(E2E_XCB QUIET IMPORTED_TARGET xcb xcb-icccm)
endif()
if(NOT E2E_XCB_FOUND)
  message(STATUS "xcb and xcb-icccm not found: no X11 end-to-end tests")
  return()
endif()

add_executable(e2e_x11_client_windows tests/e2e_x11/client_windows.cpp)
target_link_libraries(e2e_x11_client_windows PRIVATE PkgConfig::E2E_XCB)

file(GLOB E2E_X11_SOURCES CONFIGURE_DEPENDS tests/e2e_x11/*.cpp)
list(REMOVE_ITEM E2E_X11_SOURCES ${CMAKE_SOURCE_DIR}/tests/e2e_x11/client_windows.cpp)
add_executable(e2e_x11_tests ${E2E_X11_SOURCES})
target_include_directories(e2e_x11_tests PRIVATE tests)
target_link_libraries(e2e_x11_tests PRIVATE GTest::gtest PkgConfig::E2E_XCB)
add_dependencies(e2e_x11_tests e2e_x11_client_windows)
