# End-to-end tests: e2e_tests drives the real Quorvel.exe under Wine the way a
# person uses it (tray icon callback, menu access keys, dialog keys) and reads
# the windows back; e2e_window_owner holds windows in a second process for it.

add_executable(e2e_window_owner tests/e2e/window_owner.cpp)
target_compile_definitions(e2e_window_owner PRIVATE UNICODE _UNICODE)
target_link_options(e2e_window_owner PRIVATE -municode)
target_link_libraries(e2e_window_owner PRIVATE user32 gdi32)

file(GLOB E2E_DRIVER_SOURCES CONFIGURE_DEPENDS tests/e2e/*.cpp)
list(REMOVE_ITEM E2E_DRIVER_SOURCES ${CMAKE_SOURCE_DIR}/tests/e2e/window_owner.cpp)
add_executable(e2e_tests ${E2E_DRIVER_SOURCES})
target_include_directories(e2e_tests PRIVATE tests)
target_compile_definitions(e2e_tests PRIVATE UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)
target_link_libraries(e2e_tests PRIVATE gtest user32)
add_dependencies(e2e_tests e2e_window_owner)

# Program.cmake defines the Quorvel target after this file has been read, so
# the test is registered once the whole directory has been processed.
function(quorvel_register_end_to_end_tests)
  if(NOT TARGET Quorvel)
    return()
  endif()
  add_dependencies(e2e_tests Quorvel)
  # One CTest entry: each case starts Quorvel anew, so splitting would only add
  # Wine start-ups. Every wait inside is bounded; the suite takes a few minutes.
  add_test(NAME e2e_tests
           COMMAND e2e_tests --gtest_color=no
                   --quorvel=$<TARGET_FILE:Quorvel> --owner=$<TARGET_FILE:e2e_window_owner>)
  # One Quorvel per Windows session: the cases cannot share the display with
  # anything else.
  set_tests_properties(e2e_tests PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)
endfunction()
cmake_language(DEFER CALL quorvel_register_end_to_end_tests)
