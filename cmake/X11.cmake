# The Linux desktop edition's platform side (preset linux-x11):
#   quorvel_platform_x11  the platform services over X11/EWMH (src/platform/x11),
#                         the common platform code and the INI store; no X11
#                         header reaches its users
#   quorvel_program       the program (src/app) and the form framework's common
#                         code over those services; an executable adds one form
#                         backend as sources or an OBJECT library (the framework
#                         calls vcl::CurrentBackend, which the backend defines)
#   quorvel-x11-probe     lists the targets of a display and runs one command
#   quorvel-test-window   a plain X11 client window for the tests
#   x11_tests             the services against openbox on Xvfb (make test-x11)

find_package(PkgConfig REQUIRED)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb xcb-ewmh xcb-icccm xcb-randr)

file(GLOB X11_PLATFORM_SOURCES CONFIGURE_DEPENDS src/platform/x11/*.cpp src/platform/inistore/*.cpp)
add_library(quorvel_platform_x11 STATIC ${PLATFORM_COMMON} ${X11_PLATFORM_SOURCES})
target_include_directories(quorvel_platform_x11 PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(quorvel_platform_x11 PRIVATE PkgConfig::XCB)

add_library(quorvel_program STATIC ${VCL_COMMON} ${APP_SOURCES})
target_link_libraries(quorvel_program PUBLIC quorvel_platform_x11)

# The probe runs the program's commands without showing a form: its own
# windowless form backend stands in (tools/x11_probe/README.md).
file(GLOB X11_PROBE_SOURCES CONFIGURE_DEPENDS tools/x11_probe/*.cpp)
add_executable(quorvel-x11-probe ${X11_PROBE_SOURCES})
target_link_libraries(quorvel-x11-probe PRIVATE quorvel_program)
set_target_properties(quorvel-x11-probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

add_executable(quorvel-test-window tests/x11/client/test_window.cpp)
target_link_libraries(quorvel-test-window PRIVATE PkgConfig::XCB)
set_target_properties(quorvel-test-window PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

find_package(GTest REQUIRED)
file(GLOB X11_TEST_SOURCES CONFIGURE_DEPENDS tests/x11/*.cpp)
add_executable(x11_tests ${X11_TEST_SOURCES})
target_include_directories(x11_tests PRIVATE tests)
target_link_libraries(x11_tests PRIVATE quorvel_platform_x11 PkgConfig::XCB GTest::gtest GTest::gmock)
target_compile_definitions(x11_tests PRIVATE
  QUORVEL_TEST_WINDOW="$<TARGET_FILE:quorvel-test-window>"
  QUORVEL_X11_PROBE="$<TARGET_FILE:quorvel-x11-probe>")
add_dependencies(x11_tests quorvel-test-window quorvel-x11-probe)
# One CTest entry: the cases share one display and one window manager, and
# each starts its own client windows.
add_test(NAME x11_tests COMMAND x11_tests --gtest_color=no)
set_tests_properties(x11_tests PROPERTIES TIMEOUT 600)
