# Benchmarks: built on request (target bench_programs), never part of the
# default build or of CTest. scripts/bench.sh builds and runs them.
#   Windows: window_owner, minimal_tray, command_bench, launch_bench
#   native:  native_bench (Google Benchmark when installed)

if(WIN32)
  # The programs whose windows the command benchmarks arrange, and the
  # smallest tray program, built with the same toolchain and flags as Quorvel.exe.
  add_executable(window_owner WIN32 EXCLUDE_FROM_ALL bench/window_owner.cpp)
  target_link_options(window_owner PRIVATE -municode)

  enable_language(RC)
  add_executable(minimal_tray WIN32 EXCLUDE_FROM_ALL bench/minimal_tray.cpp bench/minimal_tray.rc)
  target_include_directories(minimal_tray PRIVATE ${CMAKE_SOURCE_DIR}/resources)
  set_source_files_properties(bench/minimal_tray.rc PROPERTIES OBJECT_DEPENDS ${CMAKE_SOURCE_DIR}/resources/Quorvel.ico)
  target_link_libraries(minimal_tray PRIVATE user32 shell32)

  add_executable(command_bench EXCLUDE_FROM_ALL bench/command_bench.cpp bench/floor.cpp)
  target_include_directories(command_bench PRIVATE bench)
  target_link_libraries(command_bench PRIVATE quorvel_core)

  # By hand: moving windows of several owners, MoveWindow against
  # SWP_ASYNCWINDOWPOS (docs/BENCHMARKS.md, "Moving windows of several owners").
  add_executable(swp_async_bench EXCLUDE_FROM_ALL bench/swp_async_bench.cpp)
  target_include_directories(swp_async_bench PRIVATE bench)
  target_link_options(swp_async_bench PRIVATE -municode)
  target_link_libraries(swp_async_bench PRIVATE user32)

  add_executable(launch_bench EXCLUDE_FROM_ALL bench/launch_bench.cpp)
  target_link_libraries(launch_bench PRIVATE user32 psapi)

  # By hand, when the start-up figures need explaining.
  # It carries Quorvel.exe's resources (icon, about picture, manifest), so it
  # starts as the program does.
  add_executable(startup_profile EXCLUDE_FROM_ALL bench/startup_profile.cpp resources/Quorvel.rc)
  target_include_directories(startup_profile PRIVATE ${CMAKE_SOURCE_DIR}/resources)
  target_link_libraries(startup_profile PRIVATE quorvel_core psapi)

  foreach(t window_owner minimal_tray command_bench launch_bench startup_profile swp_async_bench)
    target_compile_definitions(${t} PRIVATE NOMINMAX WIN32_LEAN_AND_MEAN)
    # Side by side with Quorvel.exe at the top of the build tree.
    set_target_properties(${t} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  endforeach()
  add_custom_target(bench_programs DEPENDS window_owner minimal_tray command_bench launch_bench startup_profile)
else()
  # The program's own code with the platform taken out: the hot-corner tick
  # and the commands on a desktop that answers from constants.
  find_package(benchmark QUIET)
  add_executable(native_bench EXCLUDE_FROM_ALL bench/native_bench.cpp)
  target_link_libraries(native_bench PRIVATE quorvel_core)
  if(benchmark_FOUND)
    target_link_libraries(native_bench PRIVATE benchmark::benchmark)
    target_compile_definitions(native_bench PRIVATE QUORVEL_HAVE_GBENCH=1)
  endif()
  set_target_properties(native_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_custom_target(bench_programs DEPENDS native_bench)
endif()
