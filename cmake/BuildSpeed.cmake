# What keeps a full build cheap (scripts/build-cost measures it; docs/architecture.md,
# "Build cost"). Precompiled headers: cmake/Pch.cmake.

# Unity builds: every target compiles its sources in batches, one translation unit per
# batch, so the heavy headers and the templates they instantiate are compiled once per
# batch instead of once per file. Names private to a file must therefore be unique
# within its target: a helper two files share gets one home; one that differs gets a
# name (or a namespace) of its own file. OFF compiles file by file, which also shows a
# file that does not include what it uses.
option(CORVANE_UNITY_BUILD "Compile each target in batches of sources (unity build)" ON)
set(CMAKE_UNITY_BUILD ${CORVANE_UNITY_BUILD})
# Batches of 32 rather than CMake's 8: the files of a batch share one parse of the heavy
# headers and one copy of the templates they instantiate, and each doubling of the batch
# costs about a fifth less (two batches of 8 as one of 16, two of 16 as one of 32: the
# pages library's units and the test units alike). The largest libraries compile in
# batches of 64 (corvane_large_batches).
set(CORVANE_UNITY_BATCH 32 CACHE STRING "Sources per unity batch")
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${CORVANE_UNITY_BATCH})
set(CORVANE_LARGE_UNITY_BATCH 64 CACHE STRING "Sources per unity batch of the largest libraries")
function(corvane_large_batches)
  set_target_properties(${ARGN} PROPERTIES UNITY_BUILD_BATCH_SIZE ${CORVANE_LARGE_UNITY_BATCH})
endfunction()
# GCC warns about a type of external linkage (a member coroutine's frame, say) holding a
# type of the anonymous namespace only outside the main file, which in a unity build is
# every source file: the warning would report each such coroutine of a .cpp file.
if(CORVANE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()

# A batch peaks near 2.5 GB of compiler memory (a large one near 3): compiles run at most
# one per 3 GB of the machine's memory at once, whatever the parallel jobs asked, so that
# a machine of many cores and little memory does not run out of it. Links and other steps
# keep the jobs asked.
cmake_host_system_information(RESULT corvane_memory_mib QUERY TOTAL_PHYSICAL_MEMORY)
math(EXPR corvane_compile_slots "${corvane_memory_mib} / 3072")
if(corvane_compile_slots LESS 1)
  set(corvane_compile_slots 1)
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS corvane_compile=${corvane_compile_slots})
set(CMAKE_JOB_POOL_COMPILE corvane_compile)

# GCC's garbage collector: collecting only once its heap passes 1 GB instead of the default
# 128 MB saves the 5-10 % of a unit's compile time it spent collecting, for about a
# quarter GB more memory per compiler process (a heavy unit peaks near 1.5 GB).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(--param=ggc-min-expand=100 --param=ggc-min-heapsize=1048576)
endif()

# Debug information: line tables and function names (-g1) are enough for usable stack
# traces and cost a quarter less compile time than full debug information. FULL keeps
# variables and types for a debugger.
set(CORVANE_DEBUG_INFO "LINES" CACHE STRING "Debug information in RelWithDebInfo: LINES (-g1) or FULL (-g)")
set_property(CACHE CORVANE_DEBUG_INFO PROPERTY STRINGS LINES FULL)
if(CORVANE_DEBUG_INFO STREQUAL "LINES")
  foreach(lang C CXX)
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_${lang}_FLAGS_RELWITHDEBINFO
           "${CMAKE_${lang}_FLAGS_RELWITHDEBINFO}")
  endforeach()
endif()

# A faster linker where one is installed (mold, then lld); the system linker otherwise.
set(CORVANE_LINKER "AUTO" CACHE STRING "Linker: AUTO (mold, lld, then the default), MOLD, LLD or DEFAULT")
set_property(CACHE CORVANE_LINKER PROPERTY STRINGS AUTO MOLD LLD DEFAULT)
include(CheckLinkerFlag)
set(candidates)
if(CORVANE_LINKER STREQUAL "AUTO")
  set(candidates mold lld)
elseif(NOT CORVANE_LINKER STREQUAL "DEFAULT")
  string(TOLOWER ${CORVANE_LINKER} candidates)
endif()
foreach(linker IN LISTS candidates)
  check_linker_flag(CXX -fuse-ld=${linker} CORVANE_HAS_LINKER_${linker})
  if(CORVANE_HAS_LINKER_${linker})
    add_link_options(-fuse-ld=${linker})
    # By default mold links in a child process and exits once the output is written,
    # without waiting for that child: the link's CPU time then counts for no one
    # (scripts/build-cost saw about 0.03 of a link's 0.5 CPU-seconds). Without the fork
    # the link is the linker's own process, waited for like any other.
    if(linker STREQUAL "mold")
      add_link_options(-Wl,--no-fork)
    endif()
    message(STATUS "Linking with ${linker}")
    break()
  endif()
endforeach()
