# corvane_test(NAME name SOURCES ... LIBS ... LABELS ... [MAIN core|gui|none]
#              [RESOURCE_LOCK name])
# One GoogleTest binary, its cases discovered before the run so that the build
# does not have to start the binaries. Test targets compile as unity builds. MAIN picks the main(): "core" (default)
# runs the tests inside a QCoreApplication, "gui" inside a QApplication, "none"
# means the sources bring their own.
function(corvane_test)
  cmake_parse_arguments(T "" "NAME;MAIN;RESOURCE_LOCK" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT CORVANE_BUILD_TESTS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  corvane_warnings(${T_NAME})
  # One translation unit per batch of test files: the heavy headers and the templates
  # they instantiate are compiled once per batch instead of once per file.
  set_target_properties(${T_NAME} PROPERTIES UNITY_BUILD ON)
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
  list(LENGTH T_LABELS label_count)
  if(label_count GREATER 1 OR T_RESOURCE_LOCK)
    # List-valued properties do not survive discovery at test time, so these tests
    # are listed from the sources at configure time instead.
    gtest_add_tests(TARGET ${T_NAME}
      SOURCES ${T_SOURCES}
      TEST_PREFIX "${T_NAME}."
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
      TEST_LIST listed_tests)
    set_tests_properties(${listed_tests} PROPERTIES
      LABELS "${T_LABELS}"
      TIMEOUT 120
      SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
    if(T_RESOURCE_LOCK)
      set_tests_properties(${listed_tests} PROPERTIES RESOURCE_LOCK ${T_RESOURCE_LOCK})
    endif()
    return()
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    TEST_PREFIX "${T_NAME}."
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    PROPERTIES LABELS "${T_LABELS}" TIMEOUT 120)
endfunction()
