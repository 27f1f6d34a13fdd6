// Command lines of "--name value" pairs, as the simulators take them.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sim {

// Takes the value of one option; false, with *error, when the value is not usable.
using OptionSetter = std::function<bool(const std::string& value, std::string* error)>;

// Hands each option's value to the setter of its name. False, with *error, when an
// option lacks its value or is unknown, or a setter refuses its value.
[[nodiscard]] bool parseOptionPairs(const std::vector<std::string>& arguments, const std::map<std::string, OptionSetter>& setters,
                      std::string* error);

// Whether "--help" or "-h" stands where an option name is expected.
bool asksForHelp(const std::vector<std::string>& arguments);

// A setter that keeps the value as it stands.
template <class Target>
OptionSetter storeIn(Target& target) {
  return [&target](const std::string& value, std::string*) {
    target = value;
    return true;
  };
}

}  // namespace sim
