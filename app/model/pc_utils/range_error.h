// The range error of the desktop wrapper's small types: names the argument it refuses.
#pragma once

#include <stdexcept>
#include <string>

namespace model {

class RangeError : public std::out_of_range {
 public:
  RangeError(std::string name, const std::string& message) : std::out_of_range(message), name_(std::move(name)) {}
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

}  // namespace model
