# corvane_test(NAME name SOURCES ... LIBS ... LABELS ... [MAIN core|gui|none]
#              [RESOURCE_LOCK name])
# One GoogleTest binary, its cases discovered before the run so that the build
# does not have to start the binaries. MAIN picks the main(): "core" (default)
# runs the tests inside a QCoreApplication, "gui" inside a QApplication, "none"
# means the sources bring their own.
function(corvane_test)
  cmake_parse_arguments(T "" "NAME;MAIN;RESOURCE_LOCK" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT CORVANE_BUILD_TESTS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  corvane_warnings(${T_NAME})
  if(NOT T_MAIN)
    set(T_MAIN core)
  endif()
  if(NOT T_MAIN STREQUAL "none")
    target_link_libraries(${T_NAME} PRIVATE corvane_test_main_${T_MAIN})
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  # List values must reach the generated test script with their separators escaped.
  string(REPLACE ";" "\\;" labels "${T_LABELS}")
  set(extra_properties)
  if(T_RESOURCE_LOCK)
    list(APPEND extra_properties RESOURCE_LOCK ${T_RESOURCE_LOCK})
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    TEST_PREFIX "${T_NAME}."
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    PROPERTIES LABELS "${labels}" TIMEOUT 120 ${extra_properties})
endfunction()
