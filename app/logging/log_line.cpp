#include "logging/log_line.h"

namespace {

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::string bareFunctionName(std::string_view signature) {
  // The qualified name ends at the parameter list; a lambda's own name follows it
  // and is not wanted, so the enclosing function names the line.
  std::string_view name = trim(signature.substr(0, signature.find('(')));
  if (const auto scope = name.rfind("::"); scope != std::string_view::npos) name = name.substr(scope + 2);
  if (const auto space = name.rfind(' '); space != std::string_view::npos) name = name.substr(space + 1);
  return std::string(name);
}

KQLogStackTraceInfo KQLogStackTraceInfo::fromLocation(const LogCallSite& where) {
  KQLogStackTraceInfo info;
  std::string_view file = where.file_name();
  if (const auto slash = file.rfind('/'); slash != std::string_view::npos) file = file.substr(slash + 1);
  if (!file.empty()) info.fileName = std::string(file);
  if (where.line() > 0) info.lineNumber = std::to_string(where.line());
  if (std::string name = bareFunctionName(where.function_name()); !name.empty()) info.funName = std::move(name);
  return info;
}

std::string composeLogLine(const LogDateTime& time, KQLogLevel level, const KQLogStackTraceInfo& position,
                           std::string_view tag, std::string_view message) {
  std::string line = formatLogDateTime(time);
  line.reserve(line.size() + 32 + position.fileName.size() + position.funName.size() + tag.size() + message.size());
  line += " [";
  line += printedLevelName(level);
  line += "] [";
  line += position.fileName;
  line += ':';
  line += position.lineNumber;
  line += "] ";
  line += position.funName;
  line += " :[";
  line += tag;
  line += "] ";
  line += message;
  return line;
}
