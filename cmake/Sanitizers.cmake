# CORVANE_SANITIZE: the whole tree (product, simulators, tests) with AddressSanitizer and
# UndefinedBehaviorSanitizer, for `scripts/test --sanitize` (tests/sanitizers/run), in a
# build folder of its own. The flags go into the tree's flags rather than the targets'
# options, so that the precompiled headers are made with them too (cmake/Pch.cmake
# leaves out only targets whose own options differ). A report of UndefinedBehaviorSanitizer
# lets the process go on, so that one run lists every report; the run's script fails when
# any was written.
option(CORVANE_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(CORVANE_SANITIZE)
  set(corvane_sanitizer_flags "-fsanitize=address,undefined -fno-omit-frame-pointer")
  foreach(lang C CXX)
    string(APPEND CMAKE_${lang}_FLAGS " ${corvane_sanitizer_flags}")
  endforeach()
  # Every test binary links the instrumented tree statically, so the folder is large
  # (26 GB at four fifths of the build, with compressed debug sections).
  foreach(kind EXE SHARED MODULE)
    string(APPEND CMAKE_${kind}_LINKER_FLAGS " ${corvane_sanitizer_flags} -Wl,--compress-debug-sections=zlib")
  endforeach()
  # An instrumented program's link takes several GB of memory: two at a time at most.
  set_property(GLOBAL APPEND PROPERTY JOB_POOLS corvane_sanitize_link=2)
  set(CMAKE_JOB_POOL_LINK corvane_sanitize_link)
  message(STATUS "Building with AddressSanitizer and UndefinedBehaviorSanitizer")
endif()

# CORVANE_BUILD_FUZZ with clang: the whole tree compiles with libFuzzer's coverage and
# AddressSanitizer (-fsanitize=fuzzer-no-link,address), so that a fuzz target (linked
# with -fsanitize=fuzzer,address, cmake/Testing.cmake) steers by the parser code of the
# libraries it links too; in the tree's flags, as above, for the precompiled headers.
if(CORVANE_BUILD_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  foreach(lang C CXX)
    string(APPEND CMAKE_${lang}_FLAGS " -fsanitize=fuzzer-no-link,address")
  endforeach()
  message(STATUS "Building the tree for libFuzzer (coverage and AddressSanitizer)")
endif()
