# corvane_test(NAME name SOURCES ... LIBS ... LABELS ...
#              [MAIN core|gui|gui_exit|private_network|gui_private_network|none]
#              [RESOURCE_LOCK name...] [RUN_SERIAL] [NO_WHOLE]
#              [SLOT_LOCK prefix SLOT_COUNT n] [GROUPS suite...])
# One GoogleTest binary, run two ways: each case in a process of its own (the cases
# are discovered before the run, so that the build does not have to start the
# binaries), and the binary whole, once ("NAME.whole", label "whole"), as a user of
# the code runs it: a case that leans on another's state, or a fault at exit, fails
# there. MAIN picks the main(): "core" (default) runs the tests inside a
# QCoreApplication, "gui" inside a QApplication, "gui_exit" too but ends the process
# without finalisers (tests driving the compositor), "private_network" and
# "gui_private_network" as "core" and "gui" inside a network namespace of the process's own
# (cases that listen on fixed ports or announce on the LAN: a second copy of the suite on
# the machine never meets them), "none" means the sources bring their own. RUN_SERIAL runs each case with no other test beside it: for cases that
# measure real-time pacing (sound, talk), which a loaded machine would otherwise distort.
# NO_WHOLE leaves the whole run out: only for binaries whose every case starts the
# processes it drives afresh (the demo's end-to-end cases), where it would show nothing.
# SLOT_LOCK with SLOT_COUNT n lets at most n cases of the binary run at once: the k-th
# listed case takes the lock "prefix_<k mod n>" (for cases that each bring what they
# would otherwise share, but are too heavy to run all at once); they start before the
# other tests. GROUPS names suites whose cases share what they start (the demo's
# end-to-end cases that share one backend and one signed-in client): each such suite is
# one entry "NAME.Suite" that runs its cases in one process, in the order of the source,
# with a time limit of 120 s a case.
# Screenshots of a test entry go to a folder of its own under this one (widget_grab.h):
# NAME/ for the binary's cases, NAME.whole/ for its whole run.
set(CORVANE_SCREENSHOT_ROOT ${CMAKE_BINARY_DIR}/bin/test-output/screenshots)

function(corvane_test)
  cmake_parse_arguments(T "RUN_SERIAL;NO_WHOLE" "NAME;MAIN;SLOT_LOCK;SLOT_COUNT" "SOURCES;LIBS;LABELS;RESOURCE_LOCK;GROUPS"
                        ${ARGN})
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
  else()
    # A main of the test's own makes the process's temporary folder too (and may print
    # a crash's stacks, crash_report.h).
    target_link_libraries(${T_NAME} PRIVATE corvane_process_temp_folder corvane_test_crash_report)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  list(LENGTH T_LABELS label_count)
  if(label_count GREATER 1 OR T_RESOURCE_LOCK OR T_SLOT_LOCK OR T_GROUPS)
    # List-valued properties do not survive discovery at test time, so these tests
    # are listed from the sources at configure time instead.
    if(T_GROUPS)
      _corvane_grouped_cases(${T_NAME} "${T_SOURCES}" "${T_GROUPS}" listed_tests group_sizes)
    else()
      gtest_add_tests(TARGET ${T_NAME}
        SOURCES ${T_SOURCES}
        TEST_PREFIX "${T_NAME}."
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
        TEST_LIST listed_tests)
    endif()
    set_tests_properties(${listed_tests} PROPERTIES
      LABELS "${T_LABELS}"
      TIMEOUT 120
      SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
      ENVIRONMENT_MODIFICATION "CORVANE_TEST_OUTPUT=set:${CORVANE_SCREENSHOT_ROOT}/${T_NAME}")
    foreach(group_size IN LISTS group_sizes)
      string(REPLACE "=" ";" group_size "${group_size}")
      list(GET group_size 0 group)
      list(GET group_size 1 size)
      math(EXPR limit "${size} * 120")
      set_tests_properties(${T_NAME}.${group} PROPERTIES TIMEOUT ${limit})
    endforeach()
    if(T_RESOURCE_LOCK)
      set_tests_properties(${listed_tests} PROPERTIES RESOURCE_LOCK "${T_RESOURCE_LOCK}")
    endif()
    if(T_RUN_SERIAL)
      set_tests_properties(${listed_tests} PROPERTIES RUN_SERIAL TRUE)
    endif()
    if(T_SLOT_LOCK)
      set(index 0)
      foreach(listed IN LISTS listed_tests)
        math(EXPR slot "${index} % ${T_SLOT_COUNT}")
        set_property(TEST ${listed} APPEND PROPERTY RESOURCE_LOCK ${T_SLOT_LOCK}_${slot})
        math(EXPR index "${index} + 1")
      endforeach()
      # Cases a few slots keep one after another start before the rest (ctest starts
      # the costliest first): their chain then runs beside the other tests, not after them.
      set_tests_properties(${listed_tests} PROPERTIES COST 1000)
    endif()
  else()
    gtest_discover_tests(${T_NAME}
      DISCOVERY_MODE PRE_TEST
      # Listing starts the binary; under a loaded machine a binary whose start loads the
      # media plugins can take longer than the default 5 s.
      DISCOVERY_TIMEOUT 60
      TEST_PREFIX "${T_NAME}."
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
      PROPERTIES LABELS "${T_LABELS}" TIMEOUT 120 RUN_SERIAL ${T_RUN_SERIAL}
        ENVIRONMENT_MODIFICATION "CORVANE_TEST_OUTPUT=set:${CORVANE_SCREENSHOT_ROOT}/${T_NAME}")
  endif()
  set(whole_options)
  if(T_RESOURCE_LOCK)
    list(APPEND whole_options RESOURCE_LOCK ${T_RESOURCE_LOCK})
  endif()
  if(T_RUN_SERIAL)
    list(APPEND whole_options RUN_SERIAL)
  endif()
  if(NOT T_NO_WHOLE)
    corvane_whole_test(${T_NAME} LABELS ${T_LABELS} ${whole_options})
  endif()
endfunction()

# The cases of `sources` (their TEST and TEST_F lines) as ctest entries
# "<target>.<Suite>.<Case>", each run alone, except that a suite of `groups` is one
# entry "<target>.<Suite>" that runs all its cases in one process, listed where its first
# case is. `out`: the entries in order; `sizes`: "<Suite>=<cases>" for each group.
function(_corvane_grouped_cases target sources groups out sizes)
  set(entries)
  set(counts)
  foreach(source IN LISTS sources)
    get_filename_component(path ${source} ABSOLUTE)
    if(NOT path MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    file(READ ${path} text)
    string(REGEX MATCHALL "\n(TEST|TEST_F)\\( *[A-Za-z_0-9]+ *, *[A-Za-z_0-9]+ *\\)" found "${text}")
    foreach(line IN LISTS found)
      string(REGEX REPLACE ".*\\( *([A-Za-z_0-9]+) *, *([A-Za-z_0-9]+) *\\)" "\\1;\\2" parts "${line}")
      list(GET parts 0 suite)
      list(GET parts 1 case)
      if(case MATCHES "^DISABLED_")
        continue()
      endif()
      if(suite IN_LIST groups)
        if(NOT DEFINED count_${suite})
          set(count_${suite} 0)
          add_test(NAME ${target}.${suite} COMMAND ${target} --gtest_filter=${suite}.*
            WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
          list(APPEND entries ${target}.${suite})
        endif()
        math(EXPR count_${suite} "${count_${suite}} + 1")
      else()
        add_test(NAME ${target}.${suite}.${case} COMMAND ${target} --gtest_filter=${suite}.${case}
          WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
        list(APPEND entries ${target}.${suite}.${case})
      endif()
    endforeach()
  endforeach()
  foreach(group IN LISTS groups)
    if(NOT DEFINED count_${group})
      message(FATAL_ERROR "corvane_test(${target}): no case of the group ${group} in its sources")
    endif()
    list(APPEND counts "${group}=${count_${group}}")
  endforeach()
  set(${out} ${entries} PARENT_SCOPE)
  set(${sizes} ${counts} PARENT_SCOPE)
endfunction()

# corvane_test_library(name SOURCES ... LIBS ... [INCLUDES ...])
# Test code that several test binaries share (a fixture, a world): compiled once, as a
# static library the binaries link, rather than once into each of them. INCLUDES (its
# headers' folders) and LIBS pass on to the binaries; GoogleTest makes it test code
# (corvane_is_test_code: the test flags and precompiled header). Static, so it must
# hold no test cases or self-registering objects: a binary links only the objects it
# uses. A source that a binary compiles with definitions of its own stays in that
# binary's SOURCES.
function(corvane_test_library name)
  cmake_parse_arguments(L "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  if(NOT CORVANE_BUILD_TESTS)
    return()
  endif()
  add_library(${name} STATIC ${L_SOURCES})
  # Outside the layer rule, as the test binaries are (cmake/Layers.cmake).
  set_target_properties(${name} PROPERTIES CORVANE_TEST_LIBRARY TRUE)
  corvane_warnings(${name})
  target_include_directories(${name} PUBLIC ${L_INCLUDES})
  target_link_libraries(${name} PUBLIC ${L_LIBS} GTest::gtest GTest::gmock Threads::Threads)
endfunction()

# corvane_whole_test(target LABELS ... [RESOURCE_LOCK name...] [RUN_SERIAL] [COMMAND ...])
# The test binary `target` run whole, once, as the test "target.whole" (labels
# "whole" and LABELS): every case in one process, in the order of the sources, and
# the process's end. COMMAND runs it through a wrapper (default: the binary itself).
# A binary listed case by case some other way gets its whole run from this.
function(corvane_whole_test target)
  cmake_parse_arguments(W "RUN_SERIAL" "" "LABELS;COMMAND;RESOURCE_LOCK" ${ARGN})
  if(NOT W_COMMAND)
    set(W_COMMAND $<TARGET_FILE:${target}>)
  endif()
  add_test(NAME ${target}.whole COMMAND ${W_COMMAND})
  # Every case of the binary in turn: its time-out is that of many cases.
  set_tests_properties(${target}.whole PROPERTIES
    LABELS "whole;${W_LABELS}"
    TIMEOUT 600
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    ENVIRONMENT_MODIFICATION "CORVANE_TEST_OUTPUT=set:${CORVANE_SCREENSHOT_ROOT}/${target}.whole")
  if(W_RESOURCE_LOCK)
    set_tests_properties(${target}.whole PROPERTIES RESOURCE_LOCK "${W_RESOURCE_LOCK}")
  endif()
  if(W_RUN_SERIAL)
    set_tests_properties(${target}.whole PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()

# Test code compiles without optimisation and without debug information in the
# optimised configurations: it runs for seconds while the code it tests keeps the
# build's flags, and -O0 costs about a fifth less compile time than -O1 (a quarter less
# than -O2); a failed assertion names its file and line without debug information.
# Test code is every target whose usage requirements bring GoogleTest or the fuzz
# smoke main (test binaries, their mains, worlds and fixtures, the smoke tests) and
# the precompiled headers made for them (corvane_is_test_code). "-O0" keeps the line
# tables (a debugger on a test); empty: as the rest of the tree.
set(CORVANE_TEST_OPTIMIZATION "-O0;-g0" CACHE STRING
    "Optimisation flags of test code in RelWithDebInfo and Release (empty: as the rest)")
# The simulators (every target under sim/) serve the tests and the demo only: lighter
# optimisation than the product, enough for their pictures and sound to keep pace.
set(CORVANE_SIMULATOR_OPTIMIZATION "-O1" CACHE STRING
    "Optimisation flag of the simulators in RelWithDebInfo and Release (empty: as the rest)")

function(_corvane_optimization target flags)
  if(flags)
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:${flags}>)
  endif()
endfunction()

function(corvane_test_optimization target)
  _corvane_optimization(${target} "${CORVANE_TEST_OPTIMIZATION}")
endfunction()

# Whether `target` is test code: its usage requirements bring GoogleTest or the fuzz
# smoke main.
function(corvane_is_test_code target out)
  _corvane_usage_closure(${target} closure)
  set(test FALSE)
  foreach(marker GTest::gtest GTest::gtest_main corvane_fuzz_smoke_main)
    if(marker IN_LIST closure OR target STREQUAL marker)
      set(test TRUE)
    endif()
  endforeach()
  set(${out} ${test} PARENT_SCOPE)
endfunction()

# Runs at the end of the top-level CMakeLists.txt, when every target is known.
function(corvane_optimize_tests)
  _corvane_all_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    corvane_is_test_code(${target} test)
    get_target_property(folder ${target} SOURCE_DIR)
    if(test)
      corvane_test_optimization(${target})
    elseif(folder MATCHES "^${PROJECT_SOURCE_DIR}/sim(/|$)")
      _corvane_optimization(${target} "${CORVANE_SIMULATOR_OPTIMIZATION}")
    endif()
  endforeach()
endfunction()

# corvane_fuzz_smokes(name INCLUDES ... LIBS ...): the smoke program of one folder's fuzz
# targets. Each corvane_fuzz_target(SMOKES name ...) adds its sources to it (a source
# several targets share is compiled once), so the folder's targets build as one unity
# target and link once; the program runs the target its first argument names
# (fuzz_smoke_main.cpp).
function(corvane_fuzz_smokes name)
  cmake_parse_arguments(S "" "" "INCLUDES;LIBS" ${ARGN})
  if(NOT CORVANE_BUILD_TESTS)
    return()
  endif()
  add_executable(${name})
  corvane_warnings(${name})
  target_include_directories(${name} PRIVATE ${S_INCLUDES})
  target_link_libraries(${name} PRIVATE ${S_LIBS} corvane_fuzz_smoke_main)
endfunction()

# A parser's fuzz target FUZZ: with tests, its SOURCES and smoke PLAN join the folder's
# smoke program SMOKES, and ctest runs it there as the test SMOKE (LABELS unit, TIMEOUT,
# 120 s unless given; INPUTS: the number of inputs, else the plan's); with
# CORVANE_BUILD_FUZZ and clang, the libFuzzer executable FUZZ of the SOURCES and
# FUZZ_SOURCES, linked with LIBS and FUZZ_LIBS. FUZZ_SOURCES and FUZZ_LIBS are the
# libFuzzer program's alone: parser sources the smoke program takes from its
# libraries instead (compiled into the libFuzzer program for its coverage; in the smoke
# program they would define twice what a library of the folder's targets holds). One of
# the SOURCES names the entry with CORVANE_FUZZ_TARGET(FUZZ, ...)
# (fuzz_target.h); private names of the folder's sources are unique (one unity target).
function(corvane_fuzz_target)
  cmake_parse_arguments(F "" "SMOKE;SMOKES;FUZZ;PLAN;TIMEOUT;INPUTS" "SOURCES;FUZZ_SOURCES;INCLUDES;LIBS;FUZZ_LIBS" ${ARGN})
  if(NOT F_TIMEOUT)
    set(F_TIMEOUT 120)
  endif()
  if(CORVANE_BUILD_TESTS)
    target_sources(${F_SMOKES} PRIVATE ${F_SOURCES} ${F_PLAN})
    target_include_directories(${F_SMOKES} PRIVATE ${F_INCLUDES})
    target_link_libraries(${F_SMOKES} PRIVATE ${F_LIBS})
    add_test(NAME ${F_SMOKE} COMMAND ${F_SMOKES} ${F_FUZZ} ${F_INPUTS})
    set_tests_properties(${F_SMOKE} PROPERTIES LABELS unit TIMEOUT ${F_TIMEOUT})
  endif()
  if(CORVANE_BUILD_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(${F_FUZZ} ${F_SOURCES} ${F_FUZZ_SOURCES})
    corvane_warnings(${F_FUZZ})
    target_include_directories(${F_FUZZ} PRIVATE ${F_INCLUDES} ${PROJECT_SOURCE_DIR}/tests/support)
    target_compile_options(${F_FUZZ} PRIVATE -fsanitize=fuzzer,address)
    target_link_options(${F_FUZZ} PRIVATE -fsanitize=fuzzer,address)
    target_link_libraries(${F_FUZZ} PRIVATE ${F_LIBS} ${F_FUZZ_LIBS})
  elseif(CORVANE_BUILD_FUZZ)
    message(WARNING "CORVANE_BUILD_FUZZ needs clang; ${F_FUZZ} is not built")
  endif()
endfunction()
