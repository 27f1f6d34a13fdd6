# Precompiled headers: the heavy, stable headers (the standard library, the JSON
# library, Qt modules, QCoro, GoogleTest/GoogleMock) compiled once per kind of target
# and reused by every target of that kind (REUSE_FROM). corvane_precompile_headers()
# runs at the end of the top-level CMakeLists.txt and picks each target's kind from
# what it links:
#   test_qt       test code (corvane_is_test_code) linking Qt Widgets
#   test_core     test code linking Qt Core (or QCoro)
#   test_pie      other test code
#   qt_widgets    links Qt Widgets
#   qt            links Qt Core
#   plain         everything else; plain_pie for programs
# A precompiled header is used only with the position-independence flag it was made
# with: programs compile with -fPIE unless Qt's usage requirements make it -fPIC, so the
# kinds without Qt have a -fPIE host for programs. A precompiled header only changes
# how fast the headers are read: every file still includes what it uses.
option(CORVANE_PCH "Precompile the heavy, stable headers" ON)

set(CORVANE_PCH_plain
  <algorithm> <array> <atomic> <chrono> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem>
  <fstream> <functional> <map> <memory> <mutex> <optional> <string> <string_view> <thread>
  <unordered_map> <utility> <vector> <nlohmann/json.hpp>)
set(CORVANE_PCH_qt ${CORVANE_PCH_plain}
  <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QObject> <QPointer> <QString>
  <QStringList> <QTimer> <QVariant> <QCoroTask>)
set(CORVANE_PCH_qt_widgets ${CORVANE_PCH_qt} <QApplication> <QLabel> <QVBoxLayout> <QWidget>)
set(CORVANE_PCH_plain_pie ${CORVANE_PCH_plain})
set(CORVANE_PCH_test_pie ${CORVANE_PCH_plain} <gtest/gtest.h> <gmock/gmock.h>)
set(CORVANE_PCH_test_core ${CORVANE_PCH_qt} <QTemporaryDir> <gtest/gtest.h> <gmock/gmock.h>)
set(CORVANE_PCH_test_qt ${CORVANE_PCH_qt_widgets} <QTemporaryDir> <gtest/gtest.h> <gmock/gmock.h>)

set(CORVANE_PCH_LIBS_plain nlohmann_json::nlohmann_json)
set(CORVANE_PCH_LIBS_qt nlohmann_json::nlohmann_json Qt6::Core QCoro6::Core)
set(CORVANE_PCH_LIBS_qt_widgets ${CORVANE_PCH_LIBS_qt} Qt6::Widgets)
set(CORVANE_PCH_LIBS_plain_pie ${CORVANE_PCH_LIBS_plain})
set(CORVANE_PCH_LIBS_test_pie nlohmann_json::nlohmann_json GTest::gtest GTest::gmock)
set(CORVANE_PCH_LIBS_test_core ${CORVANE_PCH_LIBS_qt} GTest::gtest GTest::gmock)
set(CORVANE_PCH_LIBS_test_qt ${CORVANE_PCH_LIBS_qt_widgets} GTest::gtest GTest::gmock)

# The targets whose usage requirements (include folders, flags) reach a target: what it
# links itself and, from there, what each of those passes on (not their private links).
function(_corvane_usage_closure target out)
  get_target_property(queue ${target} LINK_LIBRARIES)
  set(seen)
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(next ${current} INTERFACE_LINK_LIBRARIES)
    if(next)
      list(FILTER next EXCLUDE REGEX "^\\$<")
      list(APPEND queue ${next})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(_corvane_pch_kind target out)
  _corvane_usage_closure(${target} closure)
  # Test code compiles with its own optimisation (corvane_test_optimization), which a
  # precompiled header must share.
  corvane_is_test_code(${target} test)
  if(Qt6::Widgets IN_LIST closure)
    set(kind qt_widgets)
  elseif(Qt6::Core IN_LIST closure OR QCoro6::Core IN_LIST closure)
    set(kind qt)
  else()
    set(kind plain)
  endif()
  if(test)
    set(test_kinds plain=test_pie qt=test_core qt_widgets=test_qt)
    _corvane_lookup(test_kinds ${kind} kind)
  endif()
  get_target_property(type ${target} TYPE)
  if(kind STREQUAL "plain" AND type STREQUAL "EXECUTABLE")
    set(kind plain_pie)
  endif()
  set(${out} ${kind} PARENT_SCOPE)
endfunction()

function(corvane_precompile_headers)
  if(NOT CORVANE_PCH)
    return()
  endif()
  _corvane_all_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    # Targets that compile with other flags (sanitizers, libFuzzer) keep their own way,
    # and so do the fuzz smoke tests: test code without GoogleTest, whose small units
    # would need precompiled headers of their own (loading one costs about what parsing
    # its headers does).
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(options MATCHES "-fsanitize")
      continue()
    endif()
    # Clang refuses a precompiled header made with another default visibility (the
    # plugins' hidden one), where GCC takes it.
    get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
    if(visibility AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      continue()
    endif()
    _corvane_usage_closure(${target} closure)
    if(corvane_fuzz_smoke_main IN_LIST closure OR target STREQUAL "corvane_fuzz_smoke_main")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
    if(NOT sources)
      continue()
    endif()
    _corvane_pch_kind(${target} kind)
    # Test code without Qt has a precompiled header for programs only (-fPIE): a library
    # of it compiles with -fPIC, which would reject that header and read its whole text.
    get_target_property(type ${target} TYPE)
    if(kind STREQUAL "test_pie" AND NOT type STREQUAL "EXECUTABLE")
      continue()
    endif()
    if(NOT TARGET corvane_pch_${kind})
      add_library(corvane_pch_${kind} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_host.cpp)
      target_link_libraries(corvane_pch_${kind} PRIVATE ${CORVANE_PCH_LIBS_${kind}})
      target_precompile_headers(corvane_pch_${kind} PRIVATE ${CORVANE_PCH_${kind}})
      if(kind MATCHES "_pie$")
        set_target_properties(corvane_pch_${kind} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
        target_compile_options(corvane_pch_${kind} PRIVATE -fPIE)
      endif()
      if(kind MATCHES "^test_")
        corvane_test_optimization(corvane_pch_${kind})
      endif()
    endif()
    target_precompile_headers(${target} REUSE_FROM corvane_pch_${kind})
    # Read from a precompiled header, GCC 12 no longer keeps its middle-end warnings out
    # of the system headers: it reports its known false -Warray-bounds and
    # -Wstringop-overread/-overflow on std::string's operator+ inlined into our code
    # (none of them without the precompiled header).
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overread -Wno-stringop-overflow)
    endif()
  endforeach()
endfunction()
