# Fuzz targets (libFuzzer). They need clang, so they are built only in a
# build tree configured with clang (scripts/fuzz.sh makes one in build/fuzz);
# the g++ presets skip them. Each target compiles just the code it fuzzes.

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(QUORVEL_FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g -O1)

  function(quorvel_fuzz_target name)
    add_executable(${name} EXCLUDE_FROM_ALL ${ARGN})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
    target_compile_options(${name} PRIVATE ${QUORVEL_FUZZ_FLAGS})
    target_link_options(${name} PRIVATE ${QUORVEL_FUZZ_FLAGS})
    set_property(GLOBAL APPEND PROPERTY QUORVEL_FUZZ_TARGETS ${name})
  endfunction()

  quorvel_fuzz_target(fuzz_strtoint tests/fuzz/strtoint_fuzz.cpp src/vcl/SysUtils.cpp)
  quorvel_fuzz_target(fuzz_ini tests/fuzz/ini_fuzz.cpp src/platform/ini_text.cpp)

  get_property(fuzz_targets GLOBAL PROPERTY QUORVEL_FUZZ_TARGETS)
  add_custom_target(fuzz_targets DEPENDS ${fuzz_targets})
endif()
