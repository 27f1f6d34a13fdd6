/*
 * Ties each option to the CommandLine field it fills and lets the shared pair parser do the
 * reading; options that are not given keep the struct's defaults.
 */
#include "command_line.h"

#include "sim/common/option_pairs.h"

namespace camsim {

std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& arguments, std::string* error) {
  CommandLine out;
  const std::map<std::string, sim::OptionSetter> setters{
      {"--fixture", sim::storeIn(out.fixture)},
      {"--listen", sim::storeIn(out.listen)},
      {"--log", sim::storeIn(out.log)},
      {"--ready-file", sim::storeIn(out.readyFile)},
      {"--ap-listen", sim::storeIn(out.apListen)},
      {"--lan-listen", sim::storeIn(out.lanListen)},
  };
  if (!sim::parseOptionPairs(arguments, setters, error)) return std::nullopt;
  // An empty fixture value counts as missing too. The error pointer is written without a check, so
  // callers must pass a valid one.
  if (out.fixture.empty()) {
    *error = "--fixture is required";
    return std::nullopt;
  }
  return out;
}

}  // namespace camsim
