# orbex_add_test(NAME SOURCES a.cpp b.cpp LIBS orbex_db ... [QT_MAIN])
# One executable per test target, registered with CTest; every test runs headless.
# QT_MAIN links a main() that creates a QApplication before running GoogleTest.
function(orbex_add_test name)
  cmake_parse_arguments(T "QT_MAIN" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_QT_MAIN)
    target_link_libraries(${name} PRIVATE orbex_test_main_qt)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock orbex_test_support)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # CUPS_SERVER names a print server that is not there: whatever a test does, no job can
  # reach the machine's real printers (tests print to files).
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;CUPS_SERVER=${CMAKE_BINARY_DIR}/no-print-server-in-tests;ORBEX_SOURCE_DIR=${CMAKE_SOURCE_DIR};ORBEX_BINARY_DIR=${CMAKE_BINARY_DIR};LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()
