# corvane_test(NAME name SOURCES ... LIBS ... LABELS ... [MAIN core|gui|gui_exit|none]
#              [RESOURCE_LOCK name] [RUN_SERIAL])
# One GoogleTest binary, run two ways: each case in a process of its own (the cases
# are discovered before the run, so that the build does not have to start the
# binaries), and the binary whole, once ("NAME.whole", label "whole"), as a user of
# the code runs it: a case that leans on another's state, or a fault at exit, fails
# there. MAIN picks the main(): "core" (default) runs the tests inside a
# QCoreApplication, "gui" inside a QApplication, "gui_exit" too but ends the process
# without finalisers (tests driving the compositor), "none" means the sources bring
# their own. RUN_SERIAL runs each case with no other test beside it: for cases that
# measure real-time pacing (sound, talk), which a loaded machine would otherwise distort.
function(corvane_test)
  cmake_parse_arguments(T "RUN_SERIAL" "NAME;MAIN;RESOURCE_LOCK" "SOURCES;LIBS;LABELS" ${ARGN})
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
    if(T_RUN_SERIAL)
      set_tests_properties(${listed_tests} PROPERTIES RUN_SERIAL TRUE)
    endif()
  else()
    gtest_discover_tests(${T_NAME}
      DISCOVERY_MODE PRE_TEST
      TEST_PREFIX "${T_NAME}."
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
      PROPERTIES LABELS "${T_LABELS}" TIMEOUT 120 RUN_SERIAL ${T_RUN_SERIAL})
  endif()
  set(whole_options)
  if(T_RESOURCE_LOCK)
    list(APPEND whole_options RESOURCE_LOCK ${T_RESOURCE_LOCK})
  endif()
  if(T_RUN_SERIAL)
    list(APPEND whole_options RUN_SERIAL)
  endif()
  corvane_whole_test(${T_NAME} LABELS ${T_LABELS} ${whole_options})
endfunction()

# corvane_whole_test(target LABELS ... [RESOURCE_LOCK name] [RUN_SERIAL] [COMMAND ...])
# The test binary `target` run whole, once, as the test "target.whole" (labels
# "whole" and LABELS): every case in one process, in the order of the sources, and
# the process's end. COMMAND runs it through a wrapper (default: the binary itself).
# A binary listed case by case some other way gets its whole run from this.
function(corvane_whole_test target)
  cmake_parse_arguments(W "RUN_SERIAL" "RESOURCE_LOCK" "LABELS;COMMAND" ${ARGN})
  if(NOT W_COMMAND)
    set(W_COMMAND $<TARGET_FILE:${target}>)
  endif()
  add_test(NAME ${target}.whole COMMAND ${W_COMMAND})
  # Every case of the binary in turn: its time-out is that of many cases.
  set_tests_properties(${target}.whole PROPERTIES
    LABELS "whole;${W_LABELS}"
    TIMEOUT 600
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  if(W_RESOURCE_LOCK)
    set_tests_properties(${target}.whole PROPERTIES RESOURCE_LOCK ${W_RESOURCE_LOCK})
  endif()
  if(W_RUN_SERIAL)
    set_tests_properties(${target}.whole PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()

# Test code compiles with lighter optimisation in the optimised configurations: it runs
# for seconds, and -O1 costs about a quarter less compile time than -O2. Test code is
# every target whose usage requirements bring GoogleTest (test binaries, their mains and
# fixtures) and the precompiled headers made for them. Empty: as the rest of the tree.
set(CORVANE_TEST_OPTIMIZATION "-O1" CACHE STRING
    "Optimisation flag of test code in RelWithDebInfo and Release (empty: as the rest)")

function(corvane_test_optimization target)
  if(CORVANE_TEST_OPTIMIZATION)
    target_compile_options(${target} PRIVATE
      $<$<CONFIG:RelWithDebInfo,Release>:${CORVANE_TEST_OPTIMIZATION}>)
  endif()
endfunction()

# Runs at the end of the top-level CMakeLists.txt, when every target is known.
function(corvane_optimize_tests)
  _corvane_all_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    _corvane_usage_closure(${target} closure)
    if(GTest::gtest IN_LIST closure OR GTest::gtest_main IN_LIST closure)
      corvane_test_optimization(${target})
    endif()
  endforeach()
endfunction()

# A parser's fuzz target: with tests, a fixed-seed smoke test SMOKE (its sources plus
# the smoke plan, run by ctest); with CORVANE_BUILD_FUZZ and clang, the libFuzzer
# executable FUZZ. SOURCES hold LLVMFuzzerTestOneInput and corvaneFuzzSeeds.
function(corvane_fuzz_target)
  cmake_parse_arguments(F "" "SMOKE;FUZZ;PLAN" "SOURCES;INCLUDES;LIBS" ${ARGN})
  if(CORVANE_BUILD_TESTS)
    add_executable(${F_SMOKE} ${F_SOURCES} ${F_PLAN})
    corvane_warnings(${F_SMOKE})
    target_include_directories(${F_SMOKE} PRIVATE ${F_INCLUDES})
    target_link_libraries(${F_SMOKE} PRIVATE ${F_LIBS} corvane_fuzz_smoke_main)
    add_test(NAME ${F_SMOKE} COMMAND ${F_SMOKE})
    set_tests_properties(${F_SMOKE} PROPERTIES LABELS unit TIMEOUT 120)
  endif()
  if(CORVANE_BUILD_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(${F_FUZZ} ${F_SOURCES})
    corvane_warnings(${F_FUZZ})
    target_include_directories(${F_FUZZ} PRIVATE ${F_INCLUDES})
    target_compile_options(${F_FUZZ} PRIVATE -fsanitize=fuzzer,address)
    target_link_options(${F_FUZZ} PRIVATE -fsanitize=fuzzer,address)
    target_link_libraries(${F_FUZZ} PRIVATE ${F_LIBS})
  elseif(CORVANE_BUILD_FUZZ)
    message(WARNING "CORVANE_BUILD_FUZZ needs clang; ${F_FUZZ} is not built")
  endif()
endfunction()
