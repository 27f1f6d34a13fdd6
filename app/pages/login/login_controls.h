// The six controls of every login form, bound to the login controller's state in both
// directions: the account input (history arrow, clear button), the password input
// (eye), the login button (spinner while signing in), the remember box, the register
// link and the region name.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "pages/login/app_login_logic.h"

class QLineEdit;
class QToolButton;
class QStackedLayout;

namespace pages {

// Finds the page's controller through one of its roles.
AppLoginLogic& loginLogicOf();

struct FieldStyle {
  int height = 46;
  QColor background = QColor(128, 128, 128, 40);
  int fontSize = 16;
  QMargins contentPadding{10, 10, 10, 10};
  int textOffsetY = 0;
  bool faldor = false;  // 14 x 14 grey pictures
};

class AccountTextField final : public QFrame {
 public:
  AccountTextField(AppLoginLogic& logic, FieldStyle style, QWidget* parent = nullptr);
  QLineEdit* input() const { return input_; }
  QToolButton* clearButton() const { return clear_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void updateClearButton();
  AppLoginLogic& logic_;
  QPointer<AppLoginLogic> alive_;
  QLineEdit* input_ = nullptr;
  QWidget* clearStrip_ = nullptr;
  QToolButton* clear_ = nullptr;
};

class PasswordTextField final : public QFrame {
 public:
  PasswordTextField(AppLoginLogic& logic, FieldStyle style, QWidget* parent = nullptr);
  QLineEdit* input() const { return input_; }

 private:
  AppLoginLogic& logic_;
  QLineEdit* input_ = nullptr;
  QToolButton* eye_ = nullptr;
};

class LoginButton final : public QWidget {
 public:
  LoginButton(AppLoginLogic& logic, int height, int fontSize, QMargins margin, bool shadow = false,
              QWidget* parent = nullptr);
  QPushButton* button() const { return button_; }

 private:
  QPushButton* button_ = nullptr;
  QStackedLayout* stack_ = nullptr;
};

// A text (with an optional leading icon) that calls `onClick` when clicked.
class ClickLabel : public QLabel {
 public:
  explicit ClickLabel(const QString& text, std::function<void()> onClick, QWidget* parent = nullptr);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> onClick_;
};

class RememberCheckBox final : public QWidget {
 public:
  RememberCheckBox(AppLoginLogic& logic, int fontSize, bool bold, int iconSize, QWidget* parent = nullptr);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  AppLoginLogic& logic_;
};

ClickLabel* makeForgotButton(AppLoginLogic& logic, int fontSize, bool bold);
// The region name; a click opens the region dialog.
ClickLabel* makeCountry(AppLoginLogic& logic, bool faldor);

}  // namespace pages
