# The Linux desktop edition's forms and program (preset linux-x11), on top of
# cmake/X11.cmake:
#   quorvel_vcl_qt  the Qt 6 Widgets backend of the form framework and the
#                   tray icon (src/vcl/qt); the only place Qt is included
#   quorvel         the native program: src/app and src/main/linux_main.cpp
#                   on the X11 services and the Qt forms
#   qt_tests        the backend on a real display (make test-x11 runs them on
#                   openbox under Xvfb)

find_package(Qt6 REQUIRED COMPONENTS Widgets DBus)

file(GLOB QT_BACKEND_SOURCES CONFIGURE_DEPENDS src/vcl/qt/*.cpp)
# An OBJECT library: the framework's common code calls vcl::CurrentBackend,
# which the backend defines, so its objects go into each executable whole.
add_library(quorvel_vcl_qt OBJECT ${QT_BACKEND_SOURCES})
target_include_directories(quorvel_vcl_qt PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(quorvel_vcl_qt PUBLIC Qt6::Widgets Qt6::DBus PkgConfig::XCB)

# The icon and the about picture: the Windows build's resource files, under
# their resource names (resources/Quorvel.qrc). Compiled into each executable
# itself, where the linker keeps them.
qt6_add_resources(QUORVEL_QT_RESOURCES resources/Quorvel.qrc)

add_executable(quorvel src/main/linux_main.cpp src/main/linux_commands.cpp ${QUORVEL_QT_RESOURCES})
target_link_libraries(quorvel PRIVATE quorvel_vcl_qt quorvel_program)
set_target_properties(quorvel PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

find_package(GTest REQUIRED)
file(GLOB QT_TEST_SOURCES CONFIGURE_DEPENDS tests/qt/*.cpp)
if(QT_TEST_SOURCES)
  add_executable(qt_tests ${QT_TEST_SOURCES} ${QUORVEL_QT_RESOURCES})
  target_include_directories(qt_tests PRIVATE tests)
  target_link_libraries(qt_tests PRIVATE quorvel_vcl_qt quorvel_program GTest::gtest GTest::gtest_main)
  # One CTest entry: the cases share one Qt application on one display.
  add_test(NAME qt_tests COMMAND qt_tests --gtest_color=no)
  set_tests_properties(qt_tests PROPERTIES TIMEOUT 300)
endif()
