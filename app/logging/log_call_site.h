// The call site a log line names: the standard source location where the library
// gives one. clang 14 over libstdc++ 12 lacks the builtin the standard type needs, so
// there the same parts come from the file, line and function builtins, which name the
// caller when used as default arguments.
#pragma once

#include <source_location>

#if defined(__cpp_lib_source_location)
using LogCallSite = std::source_location;
#else
class LogCallSite {
 public:
  static constexpr LogCallSite current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE(),
                                       const char* function = __builtin_FUNCTION()) noexcept {
    LogCallSite site;
    site.file_ = file;
    site.line_ = line;
    site.function_ = function;
    return site;
  }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr unsigned line() const noexcept { return line_; }
  constexpr const char* function_name() const noexcept { return function_; }

 private:
  const char* file_ = "";
  unsigned line_ = 0;
  const char* function_ = "";
};
#endif
