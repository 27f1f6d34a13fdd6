// A feature sub-command of a session: a small object the creation pass makes from a
// status record (camera_command.h). It holds `_command`, the session that made it and
// through which it writes; it lives as long as the session. Classes whose operations
// come with their own family are built empty and named by their class.
#pragma once

#include <string_view>

namespace device {

class CameraDevice;

class FeatureCommand {
 public:
  FeatureCommand(CameraDevice& command, std::string_view className) : _command(command), className_(className) {}
  virtual ~FeatureCommand() = default;
  FeatureCommand(const FeatureCommand&) = delete;
  FeatureCommand& operator=(const FeatureCommand&) = delete;

  std::string_view className() const { return className_; }

 protected:
  CameraDevice& _command;

 private:
  std::string_view className_;
};

}  // namespace device
