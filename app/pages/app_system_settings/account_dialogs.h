// What the account actions ask the user: the confirmation before the login traces of
// the account are cleared ("确定" true; "取消" or none false; a click outside leaves it
// open) and the password dialog. Tests script their own.
#pragma once

#include <QCoroTask>
#include <memory>

namespace pages {

class IAccountDialogs {
 public:
  virtual ~IAccountDialogs() = default;
  virtual QCoro::Task<bool> confirmClearTraces() = 0;
  // The password dialog (600 x 500, a click outside closes it) whose navigator starts at
  // "/change_password"; completes once it has closed.
  virtual QCoro::Task<void> openPasswordDialog() = 0;

  static std::shared_ptr<IAccountDialogs> processDefault();
};

}  // namespace pages
