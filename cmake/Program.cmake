# The program itself: Quorvel.exe, a GUI-subsystem executable linked statically
# (no toolchain DLLs beside it), with its icon, about picture, version
# information and manifest compiled in. Built by both Windows presets: the
# 32-bit one ships, the 64-bit one runs under 64-bit Wine for the tests.

enable_language(RC)

set(QUORVEL_RESOURCES
  ${CMAKE_SOURCE_DIR}/resources/Quorvel.ico
  ${CMAKE_SOURCE_DIR}/resources/about.bmp
  ${CMAKE_SOURCE_DIR}/resources/Quorvel.manifest)

add_executable(Quorvel WIN32
  src/main/win32_main.cpp
  resources/Quorvel.rc)
target_link_libraries(Quorvel PRIVATE quorvel_core)
# windres finds the pictures and the manifest beside the script.
target_include_directories(Quorvel PRIVATE ${CMAKE_SOURCE_DIR}/resources)
# The pictures are not #included, so the scanner does not see them.
set_source_files_properties(resources/Quorvel.rc PROPERTIES OBJECT_DEPENDS "${QUORVEL_RESOURCES}")
# The exe lands at the top of the build tree: build/windows/Quorvel.exe.
set_target_properties(Quorvel PROPERTIES
  OUTPUT_NAME Quorvel
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The Windows-side tests carry the same resources, so the backend finds the
# icon and the about picture there too, and the manifest gives them the same
# common controls and DPI awareness.
if(TARGET win_tests)
  target_sources(win_tests PRIVATE resources/Quorvel.rc)
  target_include_directories(win_tests PRIVATE ${CMAKE_SOURCE_DIR}/resources)
endif()

# A console helper that drives a running Quorvel.exe from outside (the tray
# callback, keys, clicks) for the screenshot script and manual checks.
add_executable(quorvel_poke tools/quorvel_poke.cpp)
target_compile_definitions(quorvel_poke PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
target_link_libraries(quorvel_poke PRIVATE user32)
set_target_properties(quorvel_poke PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
