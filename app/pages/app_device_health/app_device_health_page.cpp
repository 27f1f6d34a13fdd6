/*
 * Shows the selected device's information as a column of rows that is rebuilt whole rather than
 * patched. Changes in the page state or the device reach scheduleRebuild, whose coalesced call
 * ends in rebuildNow; that clears the column, asks healthRows which kinds to show and has rowOf
 * build a widget for each. Two sets of subscriptions feed this: state_ for the page state, made in
 * buildLayout, and selection_ for the device's own values, replaced by followSelection on each
 * selection. A row holds the values of the moment it was built, so what it shows stays current
 * only through a listener.
 */
#include "pages/app_device_health/app_device_health_page.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/coro.h"
#include "core/language_follower.h"
#include "core/overlay_messages.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_health/health_rows.h"
#include "pages/chrome/theme_access.h"
#include "pages/common/coalesced_call.h"
#include "pages/common/layout_items.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"
#include "widgets/management/app_device_manage_state.h"

namespace pages {
namespace app_device_health_page {
namespace {

using health_rows::HealthRowKind;

constexpr const char* kDisabledColour = "#BDBDBD";
constexpr int kRowHeight = 44;

using health_rows::chineseUi;

// An unknown value becomes the empty text, so its row shows the title alone.
QString text(const std::optional<std::string>& value) { return value ? QString::fromStdString(*value) : QString(); }

// A row that runs `tap` when it is clicked and `longPress` when it is held.
class HealthRow final : public QWidget {
 public:
  // Either callback may stay empty; a press of that kind then does nothing.
  std::function<void()> tap;
  std::function<void()> longPress;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    held_.start();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // A release counts only after a left press on this same row, which also clears the mark so
    // that one press acts once.
    if (!pressed_ || event->button() != Qt::LeftButton) return;
    pressed_ = false;
    // The kind of press is decided at the release and not by a timer: 499 ms is a click, 500 ms a
    // hold. A hold counts wherever the button comes up, while a click must end inside the row.
    const bool long_ = held_.elapsed() >= 500;
    if (long_ && longPress) longPress();
    else if (!long_ && tap && rect().contains(event->position().toPoint())) tap();
  }

 private:
  bool pressed_ = false;
  QElapsedTimer held_;
};

QLabel* label(const QString& value, int size, bool enabled, const QString& name) {
  auto* l = new QLabel(value);
  l->setObjectName(name);
  // Enabled text sets no colour and takes the one around it; only disabled text gets a fixed grey.
  l->setStyleSheet(enabled ? QStringLiteral("font-size: %1px;").arg(size)
                           : QStringLiteral("font-size: %1px; color: %2;").arg(size).arg(kDisabledColour));
  return l;
}

// Both pointers are borrowed: the line belongs to the row, and the row to the layout it is later
// added to.
struct RowParts {
  HealthRow* row;
  QHBoxLayout* line;
};

// Lays out the title and a stretch, so whatever a caller appends to the line ends up at the right
// edge. The object names build on each other: "healthMac" gives "healthMacTitle" here and
// "healthMacValue" in valueRow.
RowParts titledRow(const char* title, bool enabled, const QString& name) {
  auto* row = new HealthRow;
  row->setObjectName(name);
  row->setFixedHeight(kRowHeight);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(40, 0, 25, 0);
  // The title arrives as a translation key and is translated at build time, which is why a
  // language change has to rebuild the rows.
  line->addWidget(label(shell::trKey(title), 16, enabled, name + QStringLiteral("Title")));
  line->addStretch(1);
  return {row, line};
}

QWidget* sectionTitle(const char* title, const QString& name) {
  auto* l = label(shell::trKey(title), 14, true, name);
  l->setContentsMargins(25, 12, 25, 4);
  return l;
}

QWidget* header() {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("healthHeader"));
  // The selector names this widget alone; a rule without it would also give the title label the
  // background.
  box->setStyleSheet(QStringLiteral("#healthHeader { background: %1; }")
                         .arg(colourOf(currentTheme().cardColor).name()));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(25, 16, 25, 16);
  column->addWidget(label(chineseUi() ? shell::trKey("健康") : shell::trKey("设备健康"), 18, true,
                          QStringLiteral("healthHeaderTitle")),
                    0, Qt::AlignHCenter);
  return box;
}

void copyOnLongPress(HealthRow* row, const QString& value) {
  // With nothing to copy the row gets no hold action, so holding it leaves the clipboard as it
  // was.
  if (value.isEmpty()) return;
  QPointer<HealthRow> self(row);
  row->longPress = [self, value] {
    QGuiApplication::clipboard()->setText(value);
    // Only the message needs the row, as the place to appear over; the copy is already done with
    // the value captured when the row was built.
    if (self) core::launch(core::Toast::toast(self, shell::trKey("复制成功")), "health row copied");
  };
}

// A row of a title and a text value.
QWidget* valueRow(const char* title, const QString& value, bool enabled, const QString& name, bool copies) {
  RowParts parts = titledRow(title, enabled, name);
  auto* shown = label(value, 16, enabled, name + QStringLiteral("Value"));
  shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  shown->setMaximumWidth(360);
  // Presses on the value have to reach the row, which tells a click from a hold, so the label
  // takes no part in text selection.
  shown->setTextInteractionFlags(Qt::NoTextInteraction);
  parts.line->addWidget(shown);
  if (copies) copyOnLongPress(parts.row, value);
  return parts.row;
}

QWidget* signalRow(const model::DeviceModel& device, bool enabled) {
  RowParts parts = titledRow(shell::trNoop("信号强度"), enabled, QStringLiteral("healthSignal"));
  // The title is shown in any case; the picture and the word need a connected device whose
  // currentWifiMode tests true. Otherwise the right side stays empty.
  if (device.connectState.value() == model::DeviceConnectState::connected && device.currentWifiMode.value()) {
    const health_rows::SignalLook look = health_rows::signalLook(device);
    auto* icon = new QLabel;
    icon->setFixedSize(20, 20);
    // The file name carries level and shade: level 3 on a dark theme gives
    // shouye_wifi_3_white.png. Each level signalLook can return therefore needs a picture in both
    // shades.
    const QString picture = QStringLiteral(":/icons/shouye_wifi_%1_%2.png")
                                .arg(look.level)
                                .arg(currentTheme().isDark() ? QStringLiteral("white") : QStringLiteral("black"));
    icon->setPixmap(QPixmap(picture).scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    parts.line->addWidget(icon);
    parts.line->addWidget(label(shell::trKey(look.word), 16, enabled, QStringLiteral("healthSignalValue")));
  }
  return parts.row;
}

QWidget* firmwareRow(AppDeviceHealthLogic& logic, const model::DeviceModel& device, bool enabled) {
  RowParts parts = titledRow(shell::trNoop("固件"), enabled, QStringLiteral("firmwareRow"));
  auto* dot = new QLabel;
  dot->setObjectName(QStringLiteral("firmwareDot"));
  dot->setFixedSize(8, 8);
  dot->setStyleSheet(QStringLiteral("background: red; border-radius: 2px;"));
  // Only level 2 shows the dot. The row is rebuilt when firmwareLevel changes, so the dot is not
  // updated by itself.
  dot->setVisible(device.firmwareLevel.value() == 2);
  // Index 1 lies between the title and the stretch, which keeps the dot beside the title instead
  // of beside the version.
  parts.line->insertWidget(1, dot, 0, Qt::AlignTop);
  parts.line->addWidget(label(text(device.currentSystemVer.value()), 16, enabled, QStringLiteral("firmwareRowVersion")));
  // Passing false here only picks the grey text colour; it does not disable the row.
  auto* arrow = label(QStringLiteral("›"), 20, false, QStringLiteral("firmwareRowArrow"));
  parts.line->addWidget(arrow);
  QPointer<HealthRow> row(parts.row);
  QPointer<AppDeviceHealthLogic> self(&logic);
  // Set for an offline device too, since clickFirmwareRow makes that test itself. The window is
  // looked up at the click because the row has no parent yet while it is being built.
  parts.row->tap = [self, row] {
    if (self && row) self->clickFirmwareRow(row->window());
  };
  return parts.row;
}

QWidget* batteryInfoRow(AppDeviceHealthLogic& logic) {
  // Enabled whatever the connection: the help page needs the device's id, not an online device.
  RowParts parts = titledRow(shell::trNoop("电源信息"), true, QStringLiteral("healthBatteryInfo"));
  parts.line->addWidget(label(QStringLiteral("›"), 20, true, QStringLiteral("healthBatteryInfoValue")));
  parts.row->setCursor(Qt::PointingHandCursor);
  QPointer<HealthRow> row(parts.row);
  QPointer<AppDeviceHealthLogic> self(&logic);
  parts.row->tap = [self, row] {
    if (self && row) core::launch(self->clickBatteryInfoCell(row->window()), "battery help page");
  };
  return parts.row;
}

QWidget* activeTimeRow(const model::DeviceModel& device, bool enabled) {
  const std::optional<std::string> activation = device.activation.value();
  // No value and an empty one are treated alike and show "…"; the listener on activation rebuilds
  // the row once a time is set.
  if (!activation || activation->empty()) {
    RowParts parts = titledRow(shell::trNoop("激活时间"), enabled, QStringLiteral("healthActiveTime"));
    parts.line->addWidget(label(QStringLiteral("…"), 16, enabled, QStringLiteral("healthActiveTimeValue")));
    return parts.row;
  }
  return valueRow(shell::trNoop("激活时间"), health_rows::activationText(*activation), enabled, QStringLiteral("healthActiveTime"), false);
}

// Builds the widget for one kind, without a parent; the caller's layout takes it over. The switch
// has no default, so the compiler can warn about a kind without a case. Such a kind falls through
// to null, which rebuildNow skips.
QWidget* rowOf(HealthRowKind kind, AppDeviceHealthLogic& logic, const model::DeviceModel& device) {
  const AppDeviceHealthState& state = logic.state();
  const bool on = health_rows::isOnline(device);
  switch (kind) {
    case HealthRowKind::header: return header();
    case HealthRowKind::batteryTitle: return sectionTitle(shell::trNoop("电池"), QStringLiteral("healthBatteryTitle"));
    case HealthRowKind::networkTitle: return sectionTitle(shell::trNoop("网络"), QStringLiteral("healthNetworkTitle"));
    case HealthRowKind::infoTitle: return sectionTitle(shell::trNoop("设备信息"), QStringLiteral("healthInfoTitle"));
    case HealthRowKind::powerSupply:
      // A device that has not reported isSupportLowPower counts as not running on a battery.
      return valueRow(shell::trNoop("供电方式"),
                      device.isSupportLowPower.value().value_or(false) ? shell::trKey("电池") : shell::trKey("电源"),
                      on, QStringLiteral("healthPowerSupply"), false);
    case HealthRowKind::batteryPower:
      return valueRow(shell::trNoop("电池电量"), health_rows::batteryLevelText(device), on, QStringLiteral("healthBattery"), false);
    case HealthRowKind::batteryInfo: return batteryInfoRow(logic);
    case HealthRowKind::signalStrength: return signalRow(device, on);
    case HealthRowKind::networkName:
      return valueRow(shell::trNoop("网络名称"), text(device.wifissid.value()), on, QStringLiteral("healthNetworkName"), false);
    case HealthRowKind::deviceId:
      // Copying depends on the id and not on the text shown, so a device without an id offers no
      // copy.
      return valueRow(shell::trNoop("序列号"), health_rows::serialText(device), on, QStringLiteral("healthSerial"), !device.id.empty());
    case HealthRowKind::firmware: return firmwareRow(logic, device, on);
    case HealthRowKind::macAddress:
      return valueRow(shell::trNoop("MAC地址"), text(device.mac.value()), on, QStringLiteral("healthMac"), true);
    case HealthRowKind::activeTime: return activeTimeRow(device, on);
    case HealthRowKind::mcuVersion:
      return valueRow("MCU", text(device.scmVersion.value()), on, QStringLiteral("healthMcu"), true);
    case HealthRowKind::ipAddress:
      // Read from the page state and not from the device, because the LAN search hands its answer
      // to the controller.
      return valueRow(shell::trNoop("局域网IP"), state.networkInterface.value(), on, QStringLiteral("healthLanIp"), false);
    case HealthRowKind::fireSmokeVersion:
      // The one value row that keeps its normal colour while the device is offline.
      return valueRow(shell::trNoop("算法版本号"), text(device.fireSmokeVersion.value()), true, QStringLiteral("healthFireSmoke"), true);
  }
  return nullptr;
}

}  // namespace
}  // namespace app_device_health_page

using namespace app_device_health_page;

AppDeviceHealthPage::AppDeviceHealthPage(QWidget* parent)
    : GetPageView(parent), rebuild_(new CoalescedCall(this, [this] { rebuildNow(); })) {
  setObjectName(QStringLiteral("deviceHealthPage"));
  can_back_ = true;
  can_blank_ = true;
  // A kept route: its rows are built again in the new language (outside Qt's pass).
  core::rebuildAfterLanguageChange(this, [this] { rebuildNow(); });
}

QWidget* AppDeviceHealthPage::buildLayout() {
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("healthScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("healthBody"));
  body->setAttribute(Qt::WA_StyledBackground);
  // Has to be set before paintBackground, which returns at once without it.
  body_ = body;
  paintBackground();
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 10);
  column->setSpacing(0);
  // The rows get a widget of their own, so a rebuild can empty rows_ without removing the stretch
  // that keeps a short list at the top.
  auto* rows = new QWidget;
  rows_ = new QVBoxLayout(rows);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(0);
  column->addWidget(rows);
  column->addStretch(1);
  scroll->setWidget(body);

  AppDeviceHealthState& state = controller().state();
  const auto changed = [this](const auto&) { scheduleRebuild(); };
  // Besides a rebuild, a new selection needs its listeners moved to the new device; the other
  // state values need the rebuild alone.
  state_.push_back(state.deviceModel.listen([this](const auto&) {
    followSelection();
    scheduleRebuild();
  }));
  // A switch added to the state belongs in this list too, or its change shows only when something
  // else causes a rebuild.
  for (core::Rx<bool>* flag :
       {&state.sys_setting_health_power, &state.sys_setting_health_battery, &state.sys_setting_health_powerh5,
        &state.sys_setting_health_signl, &state.sys_setting_health_netname, &state.sys_setting_health_id,
        &state.sys_setting_health_mac, &state.sys_setting_health_activation, &state.sys_setting_health_MCU,
        &state.activeTimeVisible})
    state_.push_back(flag->listen(changed));
  state_.push_back(state.networkInterface.listen(changed));
  // Run by hand once for the device that is already selected; the listener above serves later
  // selections.
  followSelection();
  rebuildNow();
  QPointer<AppDeviceHealthPage> self(this);
  // The zero delay lets this function return its layout before the ready chain starts from the
  // event loop. The page may be deleted in between, hence the weak pointer.
  QTimer::singleShot(0, this, [self] {
    if (self) core::launch(self->controller().onReady(), "device information ready");
  });
  return scroll;
}

void AppDeviceHealthPage::followSelection() {
  // Cleared before the device test, so that without a selection nothing goes on listening to the
  // earlier device.
  selection_.clear();
  const std::shared_ptr<model::DeviceModel> device = controller().state().device();
  if (!device) return;
  const auto changed = [this](const auto&) { scheduleRebuild(); };
  model::DeviceModel& d = *device;
  // A device value that a row shows, or that decides which rows appear, belongs in this list; one
  // left out would keep its old look until another change rebuilds the rows.
  selection_.push_back(d.connectState.listen(changed));
  selection_.push_back(d.onLineStatus.listen(changed));
  selection_.push_back(d.isSupportLowPower.listen(changed));
  selection_.push_back(d.batteryRate.listen(changed));
  selection_.push_back(d.isCharge.listen(changed));
  selection_.push_back(d.isSupportSIMCard.listen(changed));
  selection_.push_back(d.currentWifiMode.listen(changed));
  selection_.push_back(d.wifiSign.listen(changed));
  selection_.push_back(d.wifissid.listen(changed));
  selection_.push_back(d.mac.listen(changed));
  selection_.push_back(d.activation.listen(changed));
  selection_.push_back(d.scmVersion.listen(changed));
  selection_.push_back(d.currentSystemVer.listen(changed));
  selection_.push_back(d.firmwareLevel.listen([this](const auto&) {
    // A change of level (an upgrade ended) asks the firmware service again.
    core::launch(controller().getServiceVer(), "device information firmware offer");
    scheduleRebuild();
  }));
  selection_.push_back(d.fireSmokeVersion.listen(changed));
}

// Listeners come through here and not straight to rebuildNow, because one status answer can change
// several values and a single rebuild serves them all.
void AppDeviceHealthPage::scheduleRebuild() { rebuild_->schedule(); }

// The page's own background under and below its rows (the window behind it may be of
// another shade), in the theme of the moment: a theme change rebuilds the rows too.
void AppDeviceHealthPage::paintBackground() {
  // Null until buildLayout has run, like rows_ below. The language hook is set in the constructor
  // and could ask for a rebuild before that.
  if (!body_) return;
  const QString colour = colourOf(currentTheme().scaffoldBackground).name();
  body_->setStyleSheet(QStringLiteral("QWidget#healthBody { background: %1; }").arg(colour));
}

void AppDeviceHealthPage::rebuildNow() {
  // A rebuild still waiting would only repeat this one, which already shows the latest values.
  rebuild_->cancel();
  if (!rows_) return;
  paintBackground();
  // Done before the device test, so losing the selection leaves an empty page and not the earlier
  // device's rows.
  clearLayoutItems(rows_);
  AppDeviceHealthLogic& logic = controller();
  const std::shared_ptr<model::DeviceModel> device = logic.state().device();
  if (!device) return;
  for (HealthRowKind kind : health_rows::healthRows(*device, logic.state(), chineseUi()))
    if (QWidget* row = rowOf(kind, logic, *device)) rows_->addWidget(row);
}

}  // namespace pages
