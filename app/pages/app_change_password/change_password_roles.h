// The parts of the change-password page each find the page's controller by their own
// role type.
#pragma once

#include <QCoroTask>

namespace pages {

class RepeatPasswordLogic {
 public:
  static constexpr const char* kTypeName = "RepeatPasswordLogic";
  virtual ~RepeatPasswordLogic() = default;
};

class OriginalPasswordLogic {
 public:
  static constexpr const char* kTypeName = "OriginalPasswordLogic";
  virtual ~OriginalPasswordLogic() = default;
};

class NewPasswordLogic {
 public:
  static constexpr const char* kTypeName = "NewPasswordLogic";
  virtual ~NewPasswordLogic() = default;
};

class DoneButtonLogic {
 public:
  static constexpr const char* kTypeName = "DoneButtonLogic";
  virtual ~DoneButtonLogic() = default;
  virtual QCoro::Task<void> changePassword() = 0;
};

class DescriptionLogic {
 public:
  static constexpr const char* kTypeName = "DescriptionLogic";
  virtual ~DescriptionLogic() = default;
};

}  // namespace pages
