# The Linux desktop edition's benchmarks (preset linux-x11), built on request
# (target bench_x11_programs), run by scripts/bench.sh:
#   command_bench_x11  the program's commands on the X11 services against the
#                      same X requests made flat (bench/x11/floor_x11.cpp)
#   launch_bench_x11   start-up to the docked icon and memory after start
#   minimal_qt_tray    the smallest Qt 6 tray program, to hold quorvel against

find_package(Qt6 QUIET COMPONENTS Widgets)

add_executable(command_bench_x11 EXCLUDE_FROM_ALL bench/x11/command_bench_x11.cpp bench/x11/floor_x11.cpp
               tools/x11_probe/probe_forms.cpp)
target_include_directories(command_bench_x11 PRIVATE bench bench/x11)
target_link_libraries(command_bench_x11 PRIVATE quorvel_program PkgConfig::XCB)

add_executable(launch_bench_x11 EXCLUDE_FROM_ALL bench/x11/launch_bench_x11.cpp tests/e2e_x11/x11_driver.cpp)
target_include_directories(launch_bench_x11 PRIVATE tests)
target_link_libraries(launch_bench_x11 PRIVATE PkgConfig::XCB)

set(bench_x11 command_bench_x11 launch_bench_x11)
if(Qt6_FOUND)
  add_executable(minimal_qt_tray EXCLUDE_FROM_ALL bench/x11/minimal_qt_tray.cpp bench/x11/minimal_qt_tray.qrc)
  set_target_properties(minimal_qt_tray PROPERTIES AUTORCC ON)
  target_link_libraries(minimal_qt_tray PRIVATE Qt6::Widgets PkgConfig::XCB)
  list(APPEND bench_x11 minimal_qt_tray)
endif()
set_target_properties(${bench_x11} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
add_custom_target(bench_x11_programs DEPENDS ${bench_x11})
