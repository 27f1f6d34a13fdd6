// The change-password page inside the password dialog: "修改密码" with a close button
// that closes the dialog, then the old, new and repeated password, the done button and
// the description. The old-password entry has the keyboard focus when the page opens.
#pragma once

#include "core/page_view.h"
#include "pages/app_change_password/app_change_password_logic.h"

class QLineEdit;

namespace pages {

class AppChangePasswordPage : public core::GetPageView<AppChangePasswordLogic> {
  Q_OBJECT
 public:
  explicit AppChangePasswordPage(QWidget* parent = nullptr);

 protected:
  QWidget* buildLayout() override;
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* original_ = nullptr;
  bool focused_ = false;
};

}  // namespace pages
