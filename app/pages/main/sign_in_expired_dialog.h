// The dialog that tells the user the sign-in is no longer valid. The main logic shows
// it with the default texts; the device list shows it with its own.
#pragma once

#include <QDialog>
#include <QPointer>
#include <string>

#include "core/controller.h"

namespace pages {

// Translation keys, translated when shown.
struct SignInExpiredTexts {
  std::string title = "登录异常";
  std::string subTitle = "登录授权已失效";
  std::string message = "你的登录信息已经过期，请重新进行登录";
  std::string button = "重新登录";
};

class SignInExpiredDialogPage;

class SignInExpiredDialogLogic : public core::Controller {
  Q_OBJECT
 public:
  static constexpr const char* kTypeName = "SignInExpiredDialogLogic";
  explicit SignInExpiredDialogLogic(SignInExpiredDialogPage* page) : page_(page) {}
  // Closes the dialog with the result true.
  void done();

 private:
  QPointer<SignInExpiredDialogPage> page_;
};

class SignInExpiredDialogPage : public QDialog {
  Q_OBJECT
 public:
  explicit SignInExpiredDialogPage(SignInExpiredTexts texts = {}, QWidget* parent = nullptr);
  ~SignInExpiredDialogPage() override;

  const SignInExpiredTexts& texts() const { return texts_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  SignInExpiredTexts texts_;
  QWidget* card_ = nullptr;
};

}  // namespace pages
