// What the change-password page's entries hold and whether the change runs.
#pragma once

#include <QString>

#include "core/rx.h"

namespace pages {

class AppChangePasswordState {
 public:
  static constexpr const char* kTypeName = "AppChangePasswordState";
  static constexpr int kMaxPasswordLength = 31;

  core::Rx<QString> originalPwd;
  core::Rx<QString> newPwd;
  core::Rx<QString> repeatPwd;
  core::Rx<bool> requesting{false};
};

}  // namespace pages
