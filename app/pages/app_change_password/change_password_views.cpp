#include "pages/app_change_password/change_password_views.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/coro.h"
#include "pages/app_change_password/app_change_password_state.h"
#include "pages/app_change_password/change_password_roles.h"
#include "pages/chrome/theme_access.h"
#include "translations/tr.h"
#include "widgets/device_list/views/loading_animations.h"

namespace pages {

const PasswordEntryRow kOriginalPasswordRow{shell::trNoop("请输入旧密码"), &AppChangePasswordState::originalPwd, "originalPassword"};
const PasswordEntryRow kNewPasswordRow{shell::trNoop("请输入新密码"), &AppChangePasswordState::newPwd, "newPassword"};
const PasswordEntryRow kRepeatPasswordRow{shell::trNoop("请再次输入新密码"), &AppChangePasswordState::repeatPwd, "repeatPassword"};

namespace {

constexpr int kSideMargin = 20;
constexpr int kBulletCodePoint = 0x2022;  // "•"

}  // namespace

PasswordEntry::PasswordEntry(const PasswordEntryRow& row, AppChangePasswordState& state, QWidget* parent)
    : QWidget(parent), field_(new QLineEdit(this)) {
  const shell::AppThemeData theme = currentTheme();
  setObjectName(QString::fromLatin1(row.objectName) + QStringLiteral("Row"));
  setAttribute(Qt::WA_StyledBackground);
  setFixedHeight(kHeight);
  setStyleSheet(QStringLiteral("QWidget#%1 { background: %2; }").arg(objectName(), colourOf(theme.cardColor).name()));
  field_->setObjectName(QString::fromLatin1(row.objectName));
  field_->setPlaceholderText(shell::trKey(row.hint));
  field_->setMaxLength(AppChangePasswordState::kMaxPasswordLength);
  field_->setEchoMode(QLineEdit::Password);
  field_->setFrame(false);
  field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; font-size: 14px; color: %1;"
                                       " lineedit-password-character: %2; }")
                            .arg(colourOf(theme.onSurface).name())
                            .arg(kBulletCodePoint));
  core::Rx<QString>& value = state.*row.field;
  field_->setText(value.value());
  connect(field_, &QLineEdit::textChanged, this, [&value](const QString& text) { value.set(text); });
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
  line->addWidget(field_);
}

DoneButton::DoneButton(DoneButtonLogic& logic, AppChangePasswordState& state, QWidget* parent)
    : QPushButton(parent), spinner_(new widgets::ProgressSpinner(20, this)) {
  const shell::AppThemeData theme = currentTheme();
  setObjectName(QStringLiteral("changePasswordDone"));
  setFixedHeight(44);
  setCursor(Qt::PointingHandCursor);
  setStyleSheet(QStringLiteral("QPushButton#changePasswordDone { background: %1; color: %2; border: none;"
                               " border-radius: 6px; font-size: 15px; }")
                    .arg(colourOf(theme.primary).name(), colourOf(theme.onPrimary).name()));
  spinner_->setObjectName(QStringLiteral("changePasswordProgress"));
  spinner_->setLook(Qt::white, 2.0);
  auto* centre = new QHBoxLayout(this);
  centre->setContentsMargins(0, 0, 0, 0);
  centre->addWidget(spinner_, 0, Qt::AlignCenter);
  connect(this, &QPushButton::clicked, this, [&logic] { core::launch(logic.changePassword(), "change password"); });
  state.requesting.listen(this, [this](bool requesting) { showRequesting(requesting); });
  showRequesting(state.requesting.value());
}

void DoneButton::showRequesting(bool requesting) {
  setText(requesting ? QString() : shell::trKey("确定"));
  spinner_->setVisible(requesting);
}

QWidget* makeDescription() {
  const shell::AppThemeData theme = currentTheme();
  auto* block = new QWidget;
  block->setObjectName(QStringLiteral("changePasswordDescription"));
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(kSideMargin, 16, kSideMargin, 16);
  column->setSpacing(8);
  const QString text = colourOf(theme.onSurface).name();
  auto* heading = new QLabel(shell::trKey("修改密码说明"));
  heading->setObjectName(QStringLiteral("changePasswordDescriptionTitle"));
  heading->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold; color: %1;").arg(text));
  column->addWidget(heading);
  auto* divider = new QFrame;
  divider->setFixedHeight(1);
  divider->setStyleSheet(QStringLiteral("background: %1;").arg(colourOf(theme.dividerColor).name(QColor::HexArgb)));
  column->addWidget(divider);
  for (const char* key : {shell::trNoop("1.原始密码为您登录时填写的密码"),
                          shell::trNoop("2.密码格式：长度必须在8-31个字符之间，包含数字和字母")}) {
    auto* line = new QLabel(shell::trKey(key));
    line->setWordWrap(true);
    line->setStyleSheet(QStringLiteral("font-size: 13px; color: %1;").arg(colourOf(theme.onSurfaceVariant).name()));
    column->addWidget(line);
  }
  return block;
}

}  // namespace pages
