# Test executables. Linux: unit tests on the simulated desktop and headless
# forms. Windows: tests of the win32 backends, run under Wine by CTest.

if(NOT WIN32)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  file(GLOB UNIT_TEST_SOURCES CONFIGURE_DEPENDS tests/unit/*.cpp)
  add_executable(unit_tests ${UNIT_TEST_SOURCES})
  target_include_directories(unit_tests PRIVATE tests)
  target_link_libraries(unit_tests PRIVATE quorvel_core GTest::gtest GTest::gmock GTest::gtest_main)
  if(QUORVEL_SANITIZE)
    # One process for the whole suite: a sanitized start costs far more than
    # most tests, and the per-test entries add nothing the native run lacks.
    add_test(NAME unit_tests COMMAND unit_tests --gtest_color=no)
  else()
    gtest_discover_tests(unit_tests DISCOVERY_TIMEOUT 60)
  endif()
  include(cmake/Fuzz.cmake OPTIONAL)
elseif(CMAKE_CROSSCOMPILING_EMULATOR)
  # GoogleTest from Debian's sources, built with the cross compiler.
  set(GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

  file(GLOB WIN_TEST_SOURCES CONFIGURE_DEPENDS tests/windows/*.cpp)
  if(WIN_TEST_SOURCES)
    add_executable(win_tests ${WIN_TEST_SOURCES})
    target_include_directories(win_tests PRIVATE tests)
    target_link_libraries(win_tests PRIVATE quorvel_core gtest gmock gtest_main)
    # One CTest entry: starting Wine per test case would cost more than the tests.
    add_test(NAME win_tests COMMAND win_tests --gtest_color=no)
    set_tests_properties(win_tests PROPERTIES TIMEOUT 600)
  endif()
  include(cmake/StandIns.cmake)
  include(cmake/EndToEnd.cmake OPTIONAL)
endif()
