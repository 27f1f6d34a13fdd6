/*
 * Builds a holder widget for each entry of the row table inside one scrolling column, then only
 * shows or hides those holders as the selection changes. buildLayout drops the old subscriptions
 * and row pointers, creates the rows through buildRow and ends with followSelection, which binds
 * the listeners and runs updateRows. Rows reach the device through the controller and its parts,
 * while the NVR section borrows this page's cell and box builders through callbacks. The first
 * show event schedules the controller's onReady.
 */
#include "pages/app_device_setting/app_device_setting_page.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/coro.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/event_notification_section.h"
#include "pages/app_device_setting/network_settings_section.h"
#include "pages/app_device_setting/nvr_channel_strip.h"
#include "pages/app_device_setting/nvr_host_rows.h"
#include "pages/app_device_setting/nvr_info_rows.h"
#include "pages/app_device_setting/nvr_storage_row.h"
#include "pages/app_device_setting/reboot_dialog.h"
#include "pages/app_device_setting/widgets/call_mode/call_mode.h"
#include "pages/app_device_setting/widgets/device_name/device_name.h"
#include "pages/app_device_setting/widgets/light_interference/light_interference.h"
#include "pages/app_device_setting/widgets/other_setting/other_setting.h"
#include "pages/app_device_setting/widgets/pilot_lamp/pilot_lamp.h"
#include "pages/app_device_setting/widgets/screen_flipping/screen_flipping.h"
#include "pages/app_device_setting/widgets/video_manage/video_manage.h"
#include "pages/app_device_setting/widgets/volume/volume.h"
#include "pages/chrome/theme_access.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/management/app_device_manage_state.h"

namespace pages {

namespace {

// The primary colour is written into the sheet as it is at the time of the call, unlike the
// painted boxes below, which read the theme at each paint.
QString primaryButtonStyle() {
  return QStringLiteral("QPushButton { border: none; border-radius: 6px; background: %1; color: white; }")
      .arg(colourOf(currentTheme().primary).name());
}

// A tappable row that also reports long presses.
class SettingCellRow final : public QWidget {
 public:
  // Either callback may be empty; each is tested before it is called.
  SettingCellRow(std::function<void()> onTap, std::function<void()> onLongPress)
      : onTap_(std::move(onTap)), onLongPress_(std::move(onLongPress)) {
    // A press held for 500 ms sets held_ and runs onLongPress_ while the button is still down; the
    // single shot keeps one hold from firing again. The flag is set even without a long-press
    // callback, so a slow press never counts as a tap.
    hold_.setSingleShot(true);
    hold_.setInterval(500);
    QObject::connect(&hold_, &QTimer::timeout, this, [this] {
      held_ = true;
      if (onLongPress_) onLongPress_();
    });
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(currentTheme().isDark() ? QColor(0x3A, 0x3A, 0x3A) : QColor(0xF2, 0xF2, 0xF2));
    painter.drawRoundedRect(rect(), 8, 8);
  }
  // held_ is cleared here, or the tap after a long press would be swallowed. The base handler is
  // left out because it would ignore the event, and the row would then not receive the matching
  // release.
  void mousePressEvent(QMouseEvent*) override {
    held_ = false;
    hold_.start();
  }
  // Stopping the timer first cancels a long press that is not due yet. Released inside the row
  // after 200 ms, the press is a tap; after 700 ms only the long press has run; dragged off the
  // row and released after 200 ms, neither runs.
  void mouseReleaseEvent(QMouseEvent* event) override {
    hold_.stop();
    if (!held_ && rect().contains(event->position().toPoint()) && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
  std::function<void()> onLongPress_;
  QTimer hold_;
  bool held_ = false;
};

// With a radius of 30, a box up to 60 pixels high is rounded over its whole end, which gives the
// pill shape.
class TintedBox final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(widgets::withOpacity(colourOf(currentTheme().onSurface), 0.03));
    painter.drawRoundedRect(rect(), 30, 30);
  }
};

}  // namespace

AppDeviceSettingPage::AppDeviceSettingPage(QWidget* parent) : GetPageView(parent) {
  setObjectName(QStringLiteral("deviceSettingPage"));
  can_back_ = true;
  can_blank_ = true;
  // A kept route: a language change builds every row again in the new language.
  rebuilds_on_language_change_ = true;
  widgets::followTheme(this);
}

QWidget* AppDeviceSettingPage::buildLayout() {
  // Also built again after a language change: the words the state keeps follow first,
  // the rows of the former build are let go.
  controller().state().followLanguage();
  // Without clearing these two, every rebuild would stack another set of listeners on the former
  // one. rows_ holds bare pointers that own nothing, so it must not keep holders of a build that
  // is going away.
  selection_.clear();
  shown_.clear();
  rows_.clear();
  controller().setDialogContext(this);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("deviceSettingScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget;
  body->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(24, 16, 24, 0);
  column->setSpacing(0);
  // The gap is the holder's own bottom margin, so a hidden row takes its 15 pixels with it and the
  // visible rows close up. rows_ keeps the holder, not the row inside it, because visibility is
  // switched on the holder.
  for (const SettingRowRule& rule : settingRows()) {
    auto* holder = new QWidget;
    holder->setObjectName(QString::fromLatin1(rule.objectName) + QStringLiteral("Row"));
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, rule.gapAfter ? kGap : 0);
    QWidget* built = buildRow(rule.row);
    layout->addWidget(built);
    column->addWidget(holder);
    rows_[rule.row] = holder;
  }
  // The scroll area stretches the body to the viewport's height; this takes up the surplus, so a
  // few visible rows stay at the top at their own height.
  column->addStretch(1);
  scroll->setWidget(body);
  scroll->viewport()->setAutoFillBackground(false);
  // A rule without a selector also reaches the widgets inside the body, so the page's painted
  // background shows through wherever a widget has no style of its own, as the primary buttons do.
  body->setStyleSheet(QStringLiteral("background: transparent;"));
  // Has to come after the loop: its first updateRows looks the holders up in rows_, and it settles
  // which are visible before the column is handed back.
  followSelection();
  return scroll;
}

// The cells are built on references to the controller's parts, which therefore have to outlive the
// widgets.
QWidget* AppDeviceSettingPage::buildRow(SettingRow which) {
  AppDeviceSettingLogic& logic = controller();
  switch (which) {
    case SettingRow::deviceName: return new DeviceName(logic.deviceName());
    case SettingRow::volume: return new Volume(logic.volume());
    case SettingRow::eventNotification: return buildEventNotificationSettings(logic);
    case SettingRow::pilotLamp: return new PilotLamp(logic.pilotLamp());
    case SettingRow::networkSettings: return buildNetworkSettings(logic);
    case SettingRow::nvrSettings: return buildNvrSettings();
    case SettingRow::videoManage: return new VideoManage(logic.videoManage());
    case SettingRow::screenFlipping: return new ScreenFlipping(logic.screenFlipping());
    case SettingRow::lightInterference: return new LightInterference(logic.lightInterference());
    case SettingRow::otherSetting: return new OtherSetting(logic.otherSetting());
    case SettingRow::callMode: return new CallMode(logic.callMode());
    case SettingRow::rebootDelete: {
      auto* box = new QWidget;
      box->setObjectName(QStringLiteral("rebootDeleteRow"));
      auto* layout = new QVBoxLayout(box);
      layout->setContentsMargins(0, kGap, 0, kBottomBlank);
      layout->addWidget(rebootDeleteButton());
      return box;
    }
  }
  // Reached only for a value that no case names; an empty widget gives buildLayout something to
  // add in place of null.
  return new QWidget;
}

QWidget* AppDeviceSettingPage::buildNvrSettings() {
  // The NVR's own rows: its disk, its cameras, its identity and uplink, the camera network and the
  // time, then the reboot and delete buttons.
  auto* section = new QWidget;
  section->setObjectName(QStringLiteral("nvrSettings"));
  auto* layout = new QVBoxLayout(section);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(new NvrStorageRow(controller()));
  layout->addSpacing(kGap);
  auto* title = new QLabel(shell::trKey("子设备管理"));
  title->setObjectName(QStringLiteral("nvrChannelsTitle"));
  QFont font = title->font();
  font.setPixelSize(16);
  font.setBold(true);
  title->setFont(font);
  title->setContentsMargins(0, 0, 0, 10);
  layout->addWidget(title);
  layout->addWidget(new NvrChannelStrip(controller().channelList(), controller().state()));
  // The rows object decides what to list, but each finished cell comes from this page through the
  // callback, so NVR rows get the same grey cell in a tinted box as the rest.
  layout->addWidget(new NvrInfoRows(controller(), [this](const QString& label, QWidget* value,
                                                          std::function<void()> onTap, std::function<void()> onLongPress,
                                                          QWidget* trailing) {
    return _buildBox(buildCell(label, value, std::move(onTap), std::move(onLongPress), trailing));
  }));
  layout->addSpacing(kGap);
  layout->addWidget(new NvrHostRows(controller(), [this](const QString& label, QWidget* value,
                                                          std::function<void()> onTap, QWidget* trailing) {
    // These rows offer no long press; the cell accepts the empty callback.
    return _buildBox(buildCell(label, value, std::move(onTap), {}, trailing));
  }));
  layout->addSpacing(kGap);
  layout->addWidget(rebootDeleteButton());
  return section;
}

// Called for the last row and again for the end of the NVR section, so two pairs of buttons with
// the same object names can exist at once. Both follow the same flags, and the visibility of their
// holders decides which pair is seen.
QWidget* AppDeviceSettingPage::rebootDeleteButton() {
  AppDeviceSettingLogic& logic = controller();
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("rebootDeleteButton"));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(20);
  auto* reboot = new QPushButton(shell::trKey("重启设备"));
  reboot->setObjectName(QStringLiteral("rebootButton"));
  auto* remove = new QPushButton;
  remove->setObjectName(QStringLiteral("deleteButton"));
  for (auto* button : {reboot, remove}) {
    button->setFixedHeight(35);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(primaryButtonStyle());
    layout->addWidget(button, 1);
  }
  // A click handler cannot wait for a coroutine, so the question is launched and its result is not
  // used.
  connect(reboot, &QPushButton::clicked, this,
          [this] { core::launch(_showDialog(shell::trKey("设备即将重启")), "reboot question"); });
  connect(remove, &QPushButton::clicked, this, [&logic] { core::launch(logic.deleteClick(), "settings deletion"); });
  // A running deletion comes first and shows only an ellipsis. Otherwise a shared device gets the
  // unshare text; no device, or a sharing flag without a value, counts as not shared and gets the
  // delete text.
  const auto label = [this, remove, &logic] {
    auto device = controller().state().device();
    if (logic.deletionRunning()) {
      remove->setText(QStringLiteral("\u2026"));
      return;
    }
    const bool shared = device && device->isSharedDevice.value().value_or(false);
    remove->setText(shell::trKey(shared ? "解除共享" : "删除设备"));
  };
  // The text depends on this page's deletion, the management list's deletion and the selection, so
  // each of the three runs the same label function.
  logic.deleteFlag.listen(remove, [label](const auto&) { label(); });
  controller().state().manage().deleteFlag.listen(remove, [label](const auto&) { label(); });
  controller().state().deviceModel.listen(remove, [label](const auto&) { label(); });
  // The button was created without a text; this sets the first one.
  label();
  return row;
}

// The message is taken by value because the coroutine is suspended while the dialog is open and a
// reference could outlive its string.
QCoro::Task<bool> AppDeviceSettingPage::_showDialog(QString message) {
  AppDeviceSettingLogic& logic = controller();
  QWidget* host = widgets::dialogHostOf(this);
  if (!host) co_return false;
  // The controller may be gone by the time the dialog is confirmed; the guarded pointer is then
  // null and no reboot starts.
  QPointer<AppDeviceSettingLogic> guarded(&logic);
  auto* dialog = new RebootDialog(host, message, logic.rebootFlag, [guarded] {
    if (guarded) core::launch(guarded->systemReboot(), "device reboot");
  });
  (void)co_await widgets::askDialog<bool>(dialog, this);
  // The dialog's answer is dropped: confirming has already launched the reboot through the
  // callback, so the result tells a caller nothing.
  co_return false;
}

// Adding value and trailing to the layout makes the row their parent, so the caller gives them up.
// Only trailing is tested for null.
QWidget* AppDeviceSettingPage::buildCell(const QString& label, QWidget* value, std::function<void()> onTap,
                                         std::function<void()> onLongPress, QWidget* trailing) {
  auto* row = new SettingCellRow(std::move(onTap), std::move(onLongPress));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(14, 10, 14, 10);
  auto* text = new QLabel(label);
  QFont font = text->font();
  font.setPixelSize(14);
  text->setFont(font);
  text->setMinimumWidth(100);
  text->setMaximumWidth(190);
  layout->addWidget(text);
  // Stretch 1 gives the value the width the label leaves; the alignment keeps it at its own size
  // in the middle instead of filling that space.
  layout->addWidget(value, 1, Qt::AlignCenter);
  if (trailing) {
    layout->addSpacing(8);
    layout->addWidget(trailing);
  }
  return row;
}

QWidget* AppDeviceSettingPage::_buildBox(QWidget* content) {
  auto* box = new TintedBox;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(16, 6, 16, 6);
  layout->addWidget(content);
  return box;
}

// Returns the holder from the latest build, or null for a row that was not built.
QWidget* AppDeviceSettingPage::row(SettingRow which) const {
  const auto found = rows_.find(which);
  return found == rows_.end() ? nullptr : found->second;
}

// Listeners are kept on two levels: selection_ lasts until the next build, while shown_ belongs to
// the selected entry and is replaced each time rebind runs.
void AppDeviceSettingPage::followSelection() {
  AppDeviceSettingState& state = controller().state();
  const auto rebind = [this](const auto&) {
    // After a switch from camera A to camera B, A's listeners must go, or its changes would still
    // refresh the rows.
    shown_.clear();
    const auto desktop = controller().state().deviceModel.value();
    if (desktop) {
      const auto again = [this](const auto&) { updateRows(); };
      shown_.push_back(desktop->deviceManageSelectedNvrChannel.listen(again));
      shown_.push_back(desktop->ownDevice().isNvrSupportChnPush.listen(again));
      // An entry may have no device model; its own listeners above still work, and the device's
      // flags are simply not followed.
      if (auto device = desktop->device()) {
        shown_.push_back(device->isSupportledLight.listen(again));
        // The network section waits for the status read that tells how the camera connects.
        shown_.push_back(device->isSupportWifi.listen(again));
        shown_.push_back(device->isSupportSIMCard.listen(again));
        shown_.push_back(device->externwifi.listen(again));
      }
    }
    updateRows();
  };
  // The same rebind also serves the revision counter, so the inner listeners are attached anew
  // when that changes while the entry stays the same.
  selection_.push_back(state.deviceModel.listen(rebind));
  selection_.push_back(state.manage().selectedDeviceRevision.listen(rebind));
  // The SIM tile comes once the camera said it can switch.
  selection_.push_back(state.isSupportDoubleSim.listen([this](const auto&) { updateRows(); }));
  // Binds the selection that is already there and sets the rows once. The argument is ignored; the
  // generic parameter only lets one lambda serve observables of different types.
  rebind(0);
}

// Without a selection every holder is hidden, and the test on desktop comes first because the rule
// is given the dereferenced entry.
void AppDeviceSettingPage::updateRows() {
  AppDeviceSettingLogic& logic = controller();
  const auto desktop = logic.state().deviceModel.value();
  for (const SettingRowRule& rule : settingRows()) {
    QWidget* holder = row(rule.row);
    if (holder) holder->setVisible(desktop && rule.shown(logic, *desktop));
  }
}

void AppDeviceSettingPage::showEvent(QShowEvent* event) {
  GetPageView::showEvent(event);
  // Show events come each time the page is shown again; ready_ lets only the first one through.
  if (ready_) return;
  ready_ = true;
  // The zero timer puts the call off until control is back in the event loop, after this show
  // event. With the page as its context, it is dropped if the page is destroyed first.
  QTimer::singleShot(0, this, [this] { controller().onReady(); });
}

void AppDeviceSettingPage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), colourOf(currentTheme().isDark() ? 0xFF303030 : 0xFFFFFFFF));
}

}  // namespace pages
