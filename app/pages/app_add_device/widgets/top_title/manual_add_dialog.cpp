#include "pages/app_add_device/widgets/top_title/manual_add_dialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/coro.h"
#include "pages/app_add_device/app_add_device_logic.h"
#include "pages/app_add_device/found_devices.h"
#include "pages/app_add_device/widgets/top_title/manual_add_rules.h"
#include "pages/app_add_device/widgets/top_title/top_title_widget.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/message_dialog/dialog_look.h"
#include "widgets/message_dialog/message_dialog.h"

namespace pages::app_add_device {
namespace manual_add_dialog {

constexpr int kWidth = 400;
constexpr int kRadius = 16;
constexpr int kWindowRoom = 80;
const QColor kError{0xE5, 0x39, 0x35};

struct Field {
  QLineEdit* edit;
  QLabel* error;
};

class ManualAddDialog final : public widgets::AnswerDialog<bool> {
 public:
  ManualAddDialog(QWidget* host, AppAddDeviceLogic& logic, TopTitleWidget& texts)
      : AnswerDialog(host, Outside::stays), logic_(&logic), texts_(&texts) {
    styles_ = widgets::dialogStyles(widgets::currentTheme());
    const QString defaultPassword = QString::fromLatin1(kDefaultDevicePassword);
    // Each opening starts with an empty name and ID and the default password.
    texts.deviceName.clear();
    texts.deviceId.clear();
    texts.devicePassword = defaultPassword;

    auto* content = new QWidget;
    content_ = content;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 12);
    column->setSpacing(8);
    auto* title = widgets::styledLabel(shell::trKey("手动添加设备"), styles_.titleLarge, Qt::AlignLeft | Qt::AlignVCenter);
    title->setObjectName(QStringLiteral("dialogTitle"));
    column->addWidget(title);

    name_ = addField(column, shell::trKey("设备名称"), shell::trKey("请输入设备名称"), "manualName", "manualNameError");
    id_ = addField(column, asVuidText(shell::trNoop("设备ID")), asVuidText(shell::trNoop("请输入设备ID(6-20位字母数字)")),
                   "manualId", "manualIdError");

    nvr_ = new QCheckBox(shell::trKey("NVR设备"));
    nvr_->setObjectName(QStringLiteral("manualNvr"));
    nvr_->setStyleSheet(QStringLiteral("QCheckBox { color: %1; }").arg(styles_.labelLarge.colour.name()));
    column->addWidget(nvr_);

    toggle_ = new QToolButton;
    toggle_->setObjectName(QStringLiteral("manualPasswordToggle"));
    toggle_->setAutoRaise(true);
    toggle_->setCursor(Qt::PointingHandCursor);
    toggle_->setStyleSheet(
        QStringLiteral("QToolButton { border: none; color: %1; font-size: 14px; }").arg(styles_.primary.name()));
    column->addWidget(toggle_, 0, Qt::AlignLeft);

    passwordBox_ = new QWidget;
    auto* passwordColumn = new QVBoxLayout(passwordBox_);
    passwordColumn->setContentsMargins(0, 0, 0, 0);
    passwordColumn->setSpacing(8);
    password_ = addField(passwordColumn, shell::trKey("设备密码"), shell::trKey("请输入设备密码"), "manualPassword",
                         "manualPasswordError");
    password_.edit->setEchoMode(QLineEdit::Password);
    password_.edit->setStyleSheet(password_.edit->styleSheet() + QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
    clear_ = new QToolButton(password_.edit);
    clear_->setObjectName(QStringLiteral("manualPasswordClear"));
    clear_->setText(QStringLiteral("ⓧ"));
    clear_->setToolTip(shell::trKey("清除"));
    clear_->setAutoRaise(true);
    clear_->setCursor(Qt::PointingHandCursor);
    clear_->setStyleSheet(QStringLiteral("QToolButton { border: none; color: %1; }").arg(styles_.mediumLabel.name()));
    password_.edit->setTextMargins(0, 0, 24, 0);
    column->addWidget(passwordBox_);

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    auto* cancel = widgets::flatButton(shell::trKey("取消"), {14, true, styles_.mediumLabel}, 40);
    cancel->setObjectName(QStringLiteral("manualCancel"));
    auto* confirmButton = widgets::flatButton(shell::trKey("确定"), {14, true, styles_.primary}, 40);
    confirmButton->setObjectName(QStringLiteral("manualConfirm"));
    actions->addWidget(cancel);
    actions->addWidget(confirmButton);
    column->addLayout(actions);
    setContent(content, styles_.dialog, kRadius);

    password_.edit->setText(defaultPassword);
    connect(name_.edit, &QLineEdit::textEdited, this, [this](const QString& text) {
      if (texts_) texts_->deviceName = text;
      showError(name_, validateDeviceName(text));
    });
    connect(id_.edit, &QLineEdit::textChanged, this, [this](const QString& text) {
      if (texts_) texts_->deviceId = text;
    });
    connect(id_.edit, &QLineEdit::textEdited, this,
            [this](const QString& text) { showError(id_, validateDeviceId(text)); });
    connect(password_.edit, &QLineEdit::textChanged, this, [this](const QString& text) {
      if (texts_) texts_->devicePassword = text;
      placeClear();
    });
    connect(password_.edit, &QLineEdit::textEdited, this, [this](const QString& text) {
      passwordEdited_ = true;
      showError(password_, validateDevicePassword(text));
    });
    connect(clear_, &QToolButton::clicked, this, [this] {
      password_.edit->clear();
      passwordEdited_ = true;
      showError(password_, std::nullopt);
    });
    connect(toggle_, &QToolButton::clicked, this, [this] { setPasswordShown(!passwordShown_); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(confirmButton, &QPushButton::clicked, this, [this] { core::launch(confirm(), "manual add"); });
    password_.edit->installEventFilter(this);
    setPasswordShown(false);
  }

 protected:
  int cardWidth(const QRect& area) const override { return std::max(0, std::min(kWidth, area.width() - kWindowRoom)); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == password_.edit && event->type() == QEvent::FocusIn && !passwordEdited_ &&
        password_.edit->text() == QString::fromLatin1(kDefaultDevicePassword)) {
      // After the click that gave the focus has placed the cursor.
      QTimer::singleShot(0, password_.edit, [this] {
        if (!passwordEdited_ && password_.edit->text() == QString::fromLatin1(kDefaultDevicePassword))
          password_.edit->selectAll();
      });
    }
    if (watched == password_.edit && event->type() == QEvent::Resize) placeClear();
    return AnswerDialog::eventFilter(watched, event);
  }

 private:
  Field addField(QVBoxLayout* column, const QString& label, const QString& hint, const char* name, const char* errorName) {
    column->addWidget(widgets::styledLabel(label, {14, false, styles_.labelLarge.colour}, Qt::AlignLeft | Qt::AlignVCenter));
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    edit->setPlaceholderText(hint);
    edit->setMinimumHeight(36);
    edit->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 8px; padding: 0 10px; color: %2; "
                                       "background: transparent; }")
                            .arg(styles_.divider.name(), styles_.labelLarge.colour.name()));
    column->addWidget(edit);
    auto* error = widgets::styledLabel(QString(), {12, false, kError}, Qt::AlignLeft | Qt::AlignVCenter);
    error->setObjectName(QString::fromLatin1(errorName));
    error->hide();
    column->addWidget(error);
    return {edit, error};
  }

  void showError(const Field& field, const std::optional<QString>& error) {
    field.error->setText(error.value_or(QString()));
    field.error->setVisible(error.has_value());
    relayout();
  }
  // The card takes the height of what shows now, once the nested layouts have settled.
  void relayout() {
    if (!content_) return;
    content_->layout()->invalidate();
    QTimer::singleShot(0, content_, [content = content_] {
      if (!content) return;
      content->layout()->activate();
      QEvent request(QEvent::LayoutRequest);
      QCoreApplication::sendEvent(content, &request);
    });
  }

  void placeClear() {
    clear_->setVisible(!password_.edit->text().isEmpty());
    const QSize size = clear_->sizeHint();
    clear_->setGeometry(password_.edit->width() - size.width() - 6, (password_.edit->height() - size.height()) / 2,
                        size.width(), size.height());
  }

  void setPasswordShown(bool shown) {
    passwordShown_ = shown;
    passwordBox_->setVisible(shown);
    toggle_->setText(shell::trKey("输入设备密码") + (shown ? QStringLiteral(" ▲") : QStringLiteral(" ▼")));
    password_.edit->setText(QString::fromLatin1(kDefaultDevicePassword));
    passwordEdited_ = false;
    if (!shown) showError(password_, std::nullopt);
    relayout();
  }

  QCoro::Task<void> confirm() {
    QPointer<ManualAddDialog> self(this);
    const ManualConfirm checked = confirmManualEntry(name_.edit->text(), id_.edit->text(), password_.edit->text(),
                                                     nvr_->isChecked(), static_cast<int>(logic_ ? logic_->state().devices.size() : 0));
    using F = ManualConfirm::Field;
    showError(name_, checked.field == F::name ? std::optional(checked.error) : std::nullopt);
    showError(id_, checked.field == F::id ? std::optional(checked.error) : std::nullopt);
    showError(password_, checked.field == F::password ? std::optional(checked.error) : std::nullopt);
    if (checked.field != F::none || !logic_) co_return;
    const bool added = co_await logic_->addManualDevice(checked.entry, this);
    if (self && added) id_.edit->clear();
  }

  widgets::DialogStyles styles_;
  QPointer<QWidget> content_;
  QPointer<AppAddDeviceLogic> logic_;
  QPointer<TopTitleWidget> texts_;
  Field name_{};
  Field id_{};
  Field password_{};
  QCheckBox* nvr_ = nullptr;
  QToolButton* toggle_ = nullptr;
  QWidget* passwordBox_ = nullptr;
  QToolButton* clear_ = nullptr;
  bool passwordShown_ = false;
  bool passwordEdited_ = false;
};

}  // namespace manual_add_dialog

QCoro::Task<void> showManualAddDeviceDialog(QWidget* context, AppAddDeviceLogic& logic, TopTitleWidget& texts) {
  QWidget* host = widgets::dialogHostOf(context);
  if (!host) co_return;
  auto asking = widgets::askDialog<bool>(new manual_add_dialog::ManualAddDialog(host, logic, texts), context);
  (void)co_await std::move(asking);
}

}  // namespace pages::app_add_device
