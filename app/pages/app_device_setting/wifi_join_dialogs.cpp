/*
 * Leads a chosen network row through input and a last check to the join callback.
 * _handleWifiSelected awaits WifiInputDialog, whose confirm() closes it with a network once
 * checkWifiInput accepts the fields, then shows that same network in WifiConfirmDialog and joins
 * if the answer is true. wifiPasswordNeeded decides both whether the password field is built and
 * whether the check demands a password, so the two agree. An empty answer from either dialog ends
 * the flow without a join.
 */
#include "pages/app_device_setting/wifi_join_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/coro.h"
#include "core/overlay_messages.h"
#include "pages/app_device_setting/device_wifi_logic.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/message_dialog/dialog_look.h"

namespace pages {

using model::WifiMode;

namespace wifi_join_dialogs {

constexpr int kMinPasswordLength = 8;
constexpr int kInputRadius = 16;
constexpr int kConfirmWidth = 360;

// An absent text and one of blanks alone both come out empty, so callers need a single isEmpty()
// test.
QString trimmedOf(const std::optional<std::string>& text) { return QString::fromStdString(text.value_or("")).trimmed(); }

// Comes back without a parent or a glyph: the layout it is added to gives it a parent, and
// showRevealState sets its text and tooltip.
QToolButton* revealButton(const QColor& colour) {
  auto* button = new QToolButton;
  button->setObjectName(QStringLiteral("revealPassword"));
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QToolButton { border: none; color: %1; font-size: 15px; }").arg(colour.name()));
  return button;
}

// The eye of a hidden password shows "◡" (reveal), of a shown one "◉" (hide).
void showRevealState(QToolButton* button, bool shown) {
  button->setText(shown ? QStringLiteral("◉") : QStringLiteral("◡"));
  button->setToolTip(shown ? shell::trKey("隐藏密码") : shell::trKey("显示密码"));
}

// The icon is added as an action inside the field, so text starts to its right. `name` becomes the
// object name under which the field can be looked up.
QLineEdit* inputField(const QString& placeholder, const char* name, const QPixmap& icon,
                      const widgets::DialogStyles& styles) {
  auto* field = new QLineEdit;
  field->setObjectName(QString::fromLatin1(name));
  field->setPlaceholderText(placeholder);
  field->setMinimumHeight(38);
  field->addAction(QIcon(icon), QLineEdit::LeadingPosition);
  field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 8px; padding: 0 6px;"
                                      " background: transparent; color: %2; }")
                           .arg(styles.divider.name(), styles.bodyLarge.colour.name()));
  return field;
}

QPixmap lockIcon(const QColor& colour, int side) {
  QPixmap picture(side, side);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(colour, side / 10.0);
  painter.setPen(pen);
  const qreal w = side;
  // QPainter counts angles in sixteenths of a degree, so 180 * 16 is the upper half of the
  // ellipse. It ends at about 0.345 of the side, where the two legs below take over and run down
  // to the body at 0.48.
  painter.drawArc(QRectF(w * 0.3, w * 0.12, w * 0.4, w * 0.45), 0, 180 * 16);
  painter.drawLine(QPointF(w * 0.3, w * 0.35), QPointF(w * 0.3, w * 0.48));
  painter.drawLine(QPointF(w * 0.7, w * 0.35), QPointF(w * 0.7, w * 0.48));
  painter.setBrush(colour);
  painter.drawRoundedRect(QRectF(w * 0.2, w * 0.48, w * 0.6, w * 0.4), w * 0.08, w * 0.08);
  return picture;
}

QHBoxLayout* buttonRow(QPushButton* cancel, QPushButton* confirm) {
  auto* row = new QHBoxLayout;
  // The stretch takes the spare width and pushes both buttons to the right edge.
  row->addStretch(1);
  row->addWidget(cancel);
  row->addWidget(confirm);
  return row;
}

}  // namespace wifi_join_dialogs

using namespace wifi_join_dialogs;

// `security` is optional, and an empty one differs from "0", so a row that reports no security is
// treated as secured and asks for a password.
bool wifiPasswordNeeded(const WifiMode& row) { return DeviceWifiLogic::isManualEntry(row) || row.security != "0"; }

// Built field by field into a fresh WifiMode, so a field that is not listed here keeps its default
// and does not travel to the join.
WifiMode _copyWifiMode(const WifiMode& row, const QString& password, const QString& ssid) {
  WifiMode mode;
  mode.ssid = ssid.trimmed().toStdString();
  mode.mac = row.mac;
  mode.dbm0 = row.dbm0;
  mode.dbm1 = row.dbm1;
  mode.mode = row.mode;
  mode.channel = row.channel;
  // A missing value becomes "1", in line with wifiPasswordNeeded, which treats such a row as
  // secured.
  mode.security = DeviceWifiLogic::isManualEntry(row) ? std::string("1") : row.security.value_or("1");
  mode.pwd = password.trimmed().toStdString();
  return mode;
}

// Returns either a network or a message, not both: `failure` is null exactly when `mode` is set.
// The tests run in order, name before password, so the user sees the first problem. Messages are
// keys here; confirm() translates them.
WifiInputCheck checkWifiInput(const WifiMode& row, const QString& typedSsid, const QString& password) {
  // For a listed network the typed name is ignored and the row's own SSID counts.
  const QString ssid = DeviceWifiLogic::isManualEntry(row) ? typedSsid.trimmed() : trimmedOf(row.ssid);
  const QString key = password.trimmed();
  if (ssid.isEmpty()) return {std::nullopt, "请输入WiFi名称"};
  if (!DeviceWifiLogic::isWifiSsidValid(ssid)) return {std::nullopt, DeviceWifiLogic::kSsidTooLong};
  const bool needed = wifiPasswordNeeded(row);
  if (needed && key.isEmpty()) return {std::nullopt, "密码不能为空"};
  // The length is taken after trimming: seven characters with a blank on each side fail, eight
  // pass. An empty password has its own message above.
  if (needed && key.size() < kMinPasswordLength) return {std::nullopt, shell::trNoop("密码长度需要大于或等于8位")};
  // For an open network the password is dropped even if the caller passed one, so `pwd` goes out
  // empty.
  return {_copyWifiMode(row, needed ? key : QString(), ssid), nullptr};
}

// The row decides which fields exist. A manual-entry row gets ssid_ and password_, a secured one
// password_ alone, and an open one neither, just the notice. A field that was not built stays
// null, which is why showEvent(), confirm() and the return-key loop test the pointers.
WifiInputDialog::WifiInputDialog(QWidget* host, WifiMode row) : AnswerDialog(host, Outside::stays), row_(std::move(row)) {
  setObjectName(QStringLiteral("wifiInputDialog"));
  const widgets::DialogStyles styles = widgets::dialogStyles(widgets::currentTheme());
  const bool manual = DeviceWifiLogic::isManualEntry(row_);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 20, 24, 12);
  column->setSpacing(14);
  const QString title = manual ? shell::trKey("其他...") : QString::fromStdString(row_.ssid.value_or(""));
  auto* heading = widgets::styledLabel(QString(), styles.titleLarge, Qt::AlignLeft | Qt::AlignVCenter);
  heading->setObjectName(QStringLiteral("dialogTitle"));
  heading->setWordWrap(false);
  // The 48 matches the column's left and right margins of 24, leaving 332 px of the 380 px card.
  // The text is cut to fit instead of widening the dialog, and it is set last because the cut is
  // measured in the heading's own font.
  heading->setText(heading->fontMetrics().elidedText(title, Qt::ElideRight, kWidth - 48));
  column->addWidget(heading);
  if (manual) {
    ssid_ = inputField(shell::trKey("请输入WiFi名称"), "wifiSsidField",
                       widgets::panelIcon(widgets::PanelIcon::wifi, styles.mediumLabel, 18), styles);
    column->addWidget(ssid_);
  }
  if (wifiPasswordNeeded(row_)) {
    password_ = inputField(shell::trKey("输入WiFi密码"), "wifiPasswordField", lockIcon(styles.mediumLabel, 18), styles);
    password_->setEchoMode(QLineEdit::Password);
    reveal_ = revealButton(styles.mediumLabel);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(password_, 1);
    row->addWidget(reveal_);
    column->addLayout(row);
    showRevealState(reveal_, false);
    connect(reveal_, &QToolButton::clicked, this, [this] {
      // Read before the mode changes: a field that is hidden now is about to be shown.
      const bool shown = password_->echoMode() == QLineEdit::Password;
      password_->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
      showRevealState(reveal_, shown);
    });
  } else {
    auto* notice = widgets::styledLabel(shell::trKey("不安全的网络,确认要配置当前WiFi?"), styles.bodyLarge);
    notice->setObjectName(QStringLiteral("openNetworkNotice"));
    column->addWidget(notice);
  }
  auto* cancel = widgets::flatButton(shell::trKey("取消"), {16, false, styles.mediumLabel}, 40);
  cancel->setObjectName(QStringLiteral("cancel"));
  auto* ok = widgets::flatButton(shell::trKey("确定"), {16, false, styles.primary}, 40);
  ok->setObjectName(QStringLiteral("confirm"));
  column->addLayout(buttonRow(cancel, ok));
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
  // Return in a field does what the confirm button does, including the check.
  for (QLineEdit* field : {ssid_, password_})
    if (field) connect(field, &QLineEdit::returnPressed, this, [this] { confirm(); });
  setContent(content, styles.dialog, kInputRadius);
}

void WifiInputDialog::showEvent(QShowEvent* event) {
  AnswerDialog::showEvent(event);
  // The name comes first when it must be typed, otherwise the password. An open network has no
  // field to focus.
  if (QLineEdit* first = ssid_ ? ssid_ : password_) first->setFocus(Qt::OtherFocusReason);
}

// Leaves 40 px of the area free: 1000 px gives the full 380, 300 px gives 260, and an area under
// 40 px gives 0 instead of a negative width.
int WifiInputDialog::cardWidth(const QRect& area) const { return std::max(0, std::min(kWidth, area.width() - 40)); }

// Reached from the button and from Return. Missing fields are passed as empty strings, which
// checkWifiInput accepts where the row does not need them.
void WifiInputDialog::confirm() {
  const auto check = checkWifiInput(row_, ssid_ ? ssid_->text() : QString(), password_ ? password_->text() : QString());
  if (!check.mode) {
    // The toast is launched, not awaited, and the dialog stays open with its text so the user can
    // correct it.
    core::launch(core::Toast::toast(this, shell::trKey(check.failure)), "Wi-Fi input toast");
    return;
  }
  choose(*check.mode);
}

// An empty password gets a question in place of the hidden text, and then passwordLabel_ and
// reveal_ stay null.
WifiConfirmDialog::WifiConfirmDialog(QWidget* host, const WifiMode& mode)
    : AnswerDialog(host, Outside::closes), password_(QString::fromStdString(mode.pwd.value_or(""))) {
  setObjectName(QStringLiteral("wifiConfirmDialog"));
  const widgets::DialogStyles styles = widgets::dialogStyles(widgets::currentTheme());
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 20, 24, 12);
  column->setSpacing(12);
  auto* heading = widgets::styledLabel(shell::trKey("请核对WiFi密码"), styles.titleLarge, Qt::AlignLeft | Qt::AlignVCenter);
  heading->setObjectName(QStringLiteral("dialogTitle"));
  column->addWidget(heading);
  auto* ssid = widgets::styledLabel(QString(), styles.bodyLarge, Qt::AlignLeft | Qt::AlignVCenter);
  ssid->setObjectName(QStringLiteral("confirmSsid"));
  ssid->setWordWrap(false);
  ssid->setText(ssid->fontMetrics().elidedText(QString::fromStdString(mode.ssid.value_or("")), Qt::ElideRight,
                                               kConfirmWidth - 48));
  column->addWidget(ssid);
  if (password_.isEmpty()) {
    auto* empty = widgets::styledLabel(shell::trKey("WiFi密码是否为空"), styles.bodyLarge, Qt::AlignLeft | Qt::AlignVCenter);
    empty->setObjectName(QStringLiteral("confirmEmptyPassword"));
    column->addWidget(empty);
  } else {
    // Hidden by default: whoever stands by sees dots until the user reveals it.
    auto* row = new QHBoxLayout;
    passwordLabel_ = widgets::styledLabel(QString(), styles.bodyLarge, Qt::AlignLeft | Qt::AlignVCenter);
    passwordLabel_->setObjectName(QStringLiteral("confirmPassword"));
    reveal_ = revealButton(styles.mediumLabel);
    row->addWidget(passwordLabel_, 1);
    row->addWidget(reveal_);
    column->addLayout(row);
    connect(reveal_, &QToolButton::clicked, this, [this] { setPasswordShown(!shown_); });
    // Must follow the creation of both the label and the button, as it writes to each. It also
    // gives the label its first text, which was left empty above.
    setPasswordShown(false);
  }
  auto* cancel = widgets::flatButton(shell::trKey("取消"), {16, false, styles.mediumLabel}, 40);
  cancel->setObjectName(QStringLiteral("cancel"));
  auto* ok = widgets::flatButton(shell::trKey("确认无误"), {16, false, styles.primary}, 40);
  ok->setObjectName(QStringLiteral("confirm"));
  column->addLayout(buttonRow(cancel, ok));
  // Cancel answers false where the input dialog rejects; _handleWifiSelected stops for a false
  // answer and for an empty one.
  connect(cancel, &QPushButton::clicked, this, [this] { choose(false); });
  connect(ok, &QPushButton::clicked, this, [this] { choose(true); });
  setContent(content, styles.dialog, kInputRadius);
}

int WifiConfirmDialog::cardWidth(const QRect& area) const {
  return std::max(0, std::min(kConfirmWidth, area.width() - 40));
}

void WifiConfirmDialog::setPasswordShown(bool shown) {
  // With an empty password there is nothing to reveal, so the call is ignored and shown_ stays
  // false.
  if (!passwordLabel_) return;
  shown_ = shown;
  // One bullet stands for each character, so the hidden form still tells the length: a password of
  // eight shows eight bullets.
  passwordLabel_->setText(shown ? password_ : QString(password_.size(), QChar(0x2022)));
  showRevealState(reveal_, shown);
}

// An empty result means that no network was chosen, whether the dialog was dismissed or no host
// was found for `context`.
QCoro::Task<std::optional<WifiMode>> _showWifiInputDialog(QWidget* context, WifiMode row) {
  QWidget* host = widgets::dialogHostOf(context);
  if (!host) co_return std::nullopt;
  co_return co_await widgets::askDialog<WifiMode>(new WifiInputDialog(host, std::move(row)), context);
}

QCoro::Task<std::optional<bool>> _showWifiConfirmDialog(QWidget* context, WifiMode mode) {
  QWidget* host = widgets::dialogHostOf(context);
  if (!host) co_return std::nullopt;
  co_return co_await widgets::askDialog<bool>(new WifiConfirmDialog(host, mode), context);
}

// `row` and `join` are taken by value because the coroutine outlives the call that started it, and
// the list the row came from may be rebuilt while a dialog is open.
QCoro::Task<void> _handleWifiSelected(QWidget* context, WifiMode row,
                                      std::function<QCoro::Task<bool>(WifiMode)> join) {
  // The widget can be destroyed while a dialog is awaited; the pointer then turns null and the
  // flow stops.
  QPointer<QWidget> view(context);
  // A listed name cannot be edited in the dialog, so a bad one is refused before it opens. The
  // manual-entry row has no name yet and is checked in confirm().
  if (!DeviceWifiLogic::isManualEntry(row) && !DeviceWifiLogic::isWifiSsidValid(QString::fromStdString(row.ssid.value_or("")))) {
    co_await core::Toast::toast(context, shell::trKey(DeviceWifiLogic::kSsidTooLong));
    co_return;
  }
  const auto chosen = co_await _showWifiInputDialog(context, std::move(row));
  if (!chosen || !view) co_return;
  const auto confirmed = co_await _showWifiConfirmDialog(view, *chosen);
  // Comparing the optional with true covers both a false and an empty answer. An empty `join` is
  // refused too, since calling an empty std::function throws.
  if (confirmed != true || !view || !join) co_return;
  (void)co_await join(*chosen);
}

}  // namespace pages
