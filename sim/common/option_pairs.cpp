/*
 * Reads arguments as strict name and value pairs; setters run in order, so those before a failing
 * option have already taken effect.
 */
#include "option_pairs.h"

namespace sim {

bool parseOptionPairs(const std::vector<std::string>& arguments, const std::map<std::string, OptionSetter>& setters,
                      std::string* error) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    if (i + 1 >= arguments.size()) {
      *error = "option " + option + " needs a value";
      return false;
    }
    // The value is taken unseen: "--a --b" gives option "--a" the value "--b".
    const std::string& value = arguments[++i];
    const auto setter = setters.find(option);
    if (setter == setters.end()) {
      *error = "unknown option " + option;
      return false;
    }
    if (!setter->second(value, error)) return false;
  }
  return true;
}

bool asksForHelp(const std::vector<std::string>& arguments) {
  // Steps over values, so a "--help" given as some option's value does not count.
  for (std::size_t i = 0; i < arguments.size(); i += 2)
    if (arguments[i] == "--help" || arguments[i] == "-h") return true;
  return false;
}

}  // namespace sim
