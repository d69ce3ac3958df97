# End-to-end tests: e2e_tests drives the real Quorvel.exe under Wine the way a
# person uses it (tray icon callback, menu access keys, dialog keys) and reads
# the windows back; e2e_window_owner holds windows in a second process for it.
#
# The driver and the window owner are 64-bit programs. The 64-bit tree runs
# them against its own Quorvel.exe; the 32-bit tree runs the 64-bit tree's
# driver against the shipped 32-bit Quorvel.exe, so only the program under
# test runs as 32-bit code (emulated where the kernel runs none).

if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  add_executable(e2e_window_owner tests/e2e/window_owner.cpp)
  target_compile_definitions(e2e_window_owner PRIVATE UNICODE _UNICODE)
  target_link_options(e2e_window_owner PRIVATE -municode)
  target_link_libraries(e2e_window_owner PRIVATE user32 gdi32)
  # The marks it puts on its windows for the stand-ins (tests/standins/marks.h).
  target_include_directories(e2e_window_owner PRIVATE tests)

  file(GLOB E2E_DRIVER_SOURCES CONFIGURE_DEPENDS tests/e2e/*.cpp tests/e2e_shared/*.cpp)
  list(REMOVE_ITEM E2E_DRIVER_SOURCES ${CMAKE_SOURCE_DIR}/tests/e2e/window_owner.cpp)
  add_executable(e2e_tests ${E2E_DRIVER_SOURCES})
  target_include_directories(e2e_tests PRIVATE tests)
  target_compile_definitions(e2e_tests PRIVATE UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)
  target_link_libraries(e2e_tests PRIVATE gtest user32)
  add_dependencies(e2e_tests e2e_window_owner standin_dwmapi standin_virtual_desktops)
else()
  # `make build-windows64` builds these (the Makefile builds both trees).
  set(QUORVEL_E2E_DRIVER_DIR ${CMAKE_SOURCE_DIR}/build/windows64 CACHE PATH
      "64-bit build tree whose e2e_tests.exe and e2e_window_owner.exe drive the 32-bit Quorvel.exe")
endif()

# Program.cmake defines the Quorvel target after this file has been read, so
# the test is registered once the whole directory has been processed.
function(quorvel_register_end_to_end_tests)
  if(NOT TARGET Quorvel)
    return()
  endif()
  # One CTest entry: each case starts Quorvel anew, so splitting would only add
  # Wine start-ups. Every wait inside is bounded; the suite takes a few minutes.
  #
  # e2e_standin_tests runs the cases of Windows 10 and 11's desktop (those
  # named StandIn*, and the shared ones with a window on another desktop)
  # once more with the stand-in dwmapi and virtual desktop
  # manager (tests/standins, put in the prefix by scripts/with-display.sh);
  # without them those cases are skipped, and every other case runs on
  # Wine's own dwmapi.
  set(standin_filter --gtest_filter=StandIn*:*OnAnotherDesktop*)
  if(TARGET e2e_tests)
    add_dependencies(e2e_tests Quorvel)
    add_test(NAME e2e_tests
             COMMAND e2e_tests --gtest_color=no
                     --quorvel=$<TARGET_FILE:Quorvel> --owner=$<TARGET_FILE:e2e_window_owner>)
    add_test(NAME e2e_standin_tests
             COMMAND e2e_tests --gtest_color=no ${standin_filter}
                     --quorvel=$<TARGET_FILE:Quorvel> --owner=$<TARGET_FILE:e2e_window_owner>)
  else()
    # An emulated program answers several times slower: every bounded wait of
    # the driver is stretched (a passing case waits no longer than it must).
    add_test(NAME e2e_tests
             COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} ${QUORVEL_E2E_DRIVER_DIR}/e2e_tests.exe --gtest_color=no
                     --quorvel=$<TARGET_FILE:Quorvel> --owner=${QUORVEL_E2E_DRIVER_DIR}/e2e_window_owner.exe
                     --wait-scale=3)
    add_test(NAME e2e_standin_tests
             COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} ${QUORVEL_E2E_DRIVER_DIR}/e2e_tests.exe --gtest_color=no
                     ${standin_filter}
                     --quorvel=$<TARGET_FILE:Quorvel> --owner=${QUORVEL_E2E_DRIVER_DIR}/e2e_window_owner.exe
                     --wait-scale=3)
  endif()
  # One Quorvel per Windows session: the cases cannot share the display with
  # anything else.
  set_tests_properties(e2e_tests e2e_standin_tests PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)
  # Wine loads the stand-in dwmapi from the system folder only when told to
  # prefer it; the virtual desktop manager serves only where asked.
  set_tests_properties(e2e_standin_tests PROPERTIES
    ENVIRONMENT "WINEDLLOVERRIDES=mscoree,mshtml=\\;dwmapi=n,b;QUORVEL_STANDINS=1")
endfunction()
cmake_language(DEFER CALL quorvel_register_end_to_end_tests)
