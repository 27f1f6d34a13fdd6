#include "command_line.h"

namespace camsim {

std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& arguments, std::string* error) {
  CommandLine out;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    if (i + 1 >= arguments.size()) {
      *error = "option " + option + " needs a value";
      return std::nullopt;
    }
    const std::string& value = arguments[++i];
    if (option == "--fixture") out.fixture = value;
    else if (option == "--listen") out.listen = value;
    else if (option == "--log") out.log = value;
    else if (option == "--ready-file") out.readyFile = value;
    else {
      *error = "unknown option " + option;
      return std::nullopt;
    }
  }
  if (out.fixture.empty()) {
    *error = "--fixture is required";
    return std::nullopt;
  }
  return out;
}

}  // namespace camsim
