/*
 * Shows the NVR's serial number, firmware version, uplink signal and network name, and keeps them
 * in step with the device. The constructor builds the cells through the caller's factory; rebind()
 * moves the listeners and the wired icon to the current device, and refresh() then derives the
 * texts, the firmware dot and the network arrow from it. The signal cell has its own step,
 * _nvrSignalWidget(), which refresh() calls. The arrow's visibility is also state: the network
 * cell's tap works only while it is shown.
 */
#include "pages/app_device_setting/nvr_info_rows.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/coro.h"
#include "core/overlay_messages.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/app_device_setting_logic.h"
#include "pages/app_device_setting/nvr_section_look.h"
#include "pages/app_device_setting/wifi_setting_dialog.h"
#include "translations/tr.h"
#include "video_grid/marquee_widget.h"
#include "widgets/device_list/views/device_network_mode_icon.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages {

using widgets::colourOf;
using widgets::currentTheme;

namespace nvr_info_rows {

constexpr int kCellGap = 25;
// Upper limits for fitTo(); shorter texts get a narrower marquee.
constexpr int kSerialWidth = 220;
constexpr int kVersionWidth = 420;

// A marquee of `label`; fitTo sizes it to the label's text, at most `width` wide.
QWidget* marqueeOf(QLabel* label) {
  // The label is handed to the marquee, and fitTo() later reaches the marquee as the label's
  // parent.
  auto* marquee = new video_grid::MarqueeWidget(label, {std::chrono::milliseconds(3000), std::chrono::milliseconds(800),
                                                        std::chrono::milliseconds(800)});
  marquee->setFixedHeight(label->sizeHint().height());
  return marquee;
}

// Call it after each setText(), because the width is measured from the current text. With a limit
// of 220, a text 150 wide gives a marquee of 150 and one 300 wide gives 220, leaving the rest to
// scrolling.
void fitTo(QLabel* label, int width) {
  label->adjustSize();
  if (QWidget* marquee = label->parentWidget()) marquee->setFixedWidth(std::min(label->sizeHint().width(), width));
}

}  // namespace nvr_info_rows

// The widgets read by refresh() must exist before the closing rebind(), which uses them without
// null checks.
NvrInfoRows::NvrInfoRows(AppDeviceSettingLogic& logic, CellFactory cell, QWidget* parent)
    : QWidget(parent), logic_(logic), cell_(std::move(cell)) {
  setObjectName(QStringLiteral("nvrInfoRows"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  QPointer<NvrInfoRows> self(this);

  column->addWidget(nvr_section_look::sectionTitle(shell::trKey("设备信息"), "nvrDeviceInfoTitle", 15));
  auto* info = new QHBoxLayout;
  info->setSpacing(nvr_info_rows::kCellGap);
  serial_ = nvr_section_look::valueLabel("nvrSerialValue");
  // The tap action is empty; copying sits in the long-press slot that follows it.
  info->addWidget(cell_(shell::trKey("序列号"), nvr_info_rows::marqueeOf(serial_), {},
                        [self] { if (self) self->copySerial(); }, nullptr),
                  1);
  version_ = nvr_section_look::valueLabel("nvrVersionValue");
  auto* versionValue = new QWidget;
  auto* versionRow = new QHBoxLayout(versionValue);
  versionRow->setContentsMargins(0, 0, 0, 0);
  versionRow->setSpacing(6);
  versionRow->addWidget(nvr_info_rows::marqueeOf(version_));
  // A square of 8 with a corner radius of 4 is drawn as a circle. refresh() decides whether it
  // shows.
  newer_ = new QWidget;
  newer_->setObjectName(QStringLiteral("nvrNewerFirmwareDot"));
  newer_->setFixedSize(8, 8);
  newer_->setStyleSheet(QStringLiteral("background: #FF3B30; border-radius: 4px;"));
  versionRow->addWidget(newer_);
  auto* versionArrow = nvr_section_look::forwardArrow();
  versionArrow->setObjectName(QStringLiteral("nvrVersionArrow"));
  info->addWidget(cell_(shell::trKey("软件版本"), versionValue,
                        [self] {
                          if (self) self->logic_.clickFirmwareCell(self);
                        },
                        {}, versionArrow),
                  1);
  column->addLayout(info);

  column->addWidget(nvr_section_look::sectionTitle(shell::trKey("基站网络信息"), "nvrUplinkTitle", 15));
  auto* uplink = new QHBoxLayout;
  uplink->setSpacing(nvr_info_rows::kCellGap);
  // Holds the picture, the wired mark and the text side by side; _nvrSignalWidget() selects what
  // is visible for the current connection.
  signal_ = new QWidget;
  auto* signalRow = new QHBoxLayout(signal_);
  signalRow->setContentsMargins(0, 0, 0, 0);
  signalRow->setSpacing(5);
  signalPicture_ = new QLabel;
  signalPicture_->setObjectName(QStringLiteral("nvrSignalPicture"));
  signalPicture_->setFixedSize(20, 20);
  signalPicture_->setScaledContents(true);
  signalRow->addWidget(signalPicture_);
  // An empty holder with a layout. The icon inside belongs to one device and is replaced by
  // rebind(), while the holder keeps its place in the row.
  wiredMark_ = new QWidget;
  new QHBoxLayout(wiredMark_);
  wiredMark_->layout()->setContentsMargins(0, 0, 0, 0);
  signalRow->addWidget(wiredMark_);
  signalText_ = nvr_section_look::valueLabel("nvrSignalValue");
  signalRow->addWidget(signalText_);
  uplink->addWidget(cell_(shell::trKey("信号强度"), signal_, {}, {}, nullptr), 1);
  network_ = nvr_section_look::valueLabel("nvrNetworkNameValue");
  networkArrow_ = nvr_section_look::forwardArrow();
  uplink->addWidget(cell_(shell::trKey("网络名称"), network_,
                          [self] {
                            // The arrow shows whether Wi-Fi settings are on offer, so testing it
                            // keeps the tap in line with what the user sees. A tap without the
                            // arrow does nothing.
                            if (!self || !self->networkArrow_->isVisible()) return;
                            AppDeviceSettingLogic& logic = self->logic_;
                            core::launch(_showWifiSettingDialog(self, logic.state(), logic.wifi()), "Wi-Fi settings dialog");
                          },
                          {}, networkArrow_),
                    1);
  column->addLayout(uplink);

  logic_.state().deviceModel.listen(this, [this](const auto&) { rebind(); });
  rebind();
}

// Clears the old subscriptions first, so that a device no longer shown does not trigger refreshes
// and none are doubled.
void NvrInfoRows::rebind() {
  host_.clear();
  const auto desktop = logic_.state().deviceModel.value();
  if (desktop) {
    model::DeviceModel& host = desktop->ownDevice();
    const auto again = [this](const auto&) { refresh(); };
    host_.push_back(host.softVersion.listen(again));
    host_.push_back(host.currentSystemVer.listen(again));
    host_.push_back(host.seviceSystemVer.listen(again));
    host_.push_back(host.nvrNetType.listen(again));
    host_.push_back(host.nvrSignal.listen(again));
    host_.push_back(host.wifissid.listen(again));
  }
  // The wired mark follows the shown NVR's own model.
  delete wiredIcon_;
  // Reset at once, because the branch below is skipped without a device and the next rebind()
  // would otherwise delete the same icon twice. Deleting a null pointer does nothing.
  wiredIcon_ = nullptr;
  if (desktop) {
    wiredIcon_ = new widgets::DeviceNetworkModeIcon(desktop->ownDeviceModel(), {true, 20, {}, false, false});
    // Adding it to the layout also makes the holder its parent, so the icon goes with the rows if
    // no rebind() comes before.
    wiredMark_->layout()->addWidget(wiredIcon_);
  }
  // Must follow the icon change, since refresh() sets the visibility of the mark around it.
  refresh();
}

// Without a device the serial, version and network texts become empty and the dot is hidden.
void NvrInfoRows::refresh() {
  const auto desktop = logic_.state().deviceModel.value();
  const model::DeviceModel* host = desktop ? &desktop->ownDevice() : nullptr;
  serial_->setText(host ? QString::fromStdString(host->id) : QString());
  nvr_info_rows::fitTo(serial_, nvr_info_rows::kSerialWidth);
  version_->setText(host ? QString::fromStdString(host->softVersion.value()) : QString());
  nvr_info_rows::fitTo(version_, nvr_info_rows::kVersionWidth);
  // Both versions must be present and differ. A missing one hides the dot, so a device that has
  // not reported yet shows none.
  const bool offered = host && host->currentSystemVer.value() && host->seviceSystemVer.value() &&
                       host->currentSystemVer.value() != host->seviceSystemVer.value();
  newer_->setVisible(offered);
  _nvrSignalWidget();
  // An unset network name is shown as empty text.
  network_->setText(host ? QString::fromStdString(host->wifissid.value().value_or("")) : QString());
  networkArrow_->setVisible(desktop && logic_.shouldShowWifiSetting(desktop.get()));
}

// Wired wins over a signal value: a wired NVR that also reports 80 shows the mark alone. Without a
// wire, a value shows picture and word, and no value shows "--".
void NvrInfoRows::_nvrSignalWidget() {
  const auto desktop = logic_.state().deviceModel.value();
  const model::DeviceModel* host = desktop ? &desktop->ownDevice() : nullptr;
  const bool wired = host && host->nvrNetType.value() == model::NvrNetType::wired;
  const auto signal = host ? host->nvrSignal.value() : std::nullopt;
  wiredMark_->setVisible(wired);
  signalPicture_->setVisible(!wired && signal.has_value());
  // The picture was hidden above in this case, so its old pixmap can stay.
  if (!host || (!wired && !signal)) {
    signalText_->setText(QStringLiteral("--"));
    return;
  }
  if (wired) {
    // Clears a word or "--" left from an earlier state, because the mark stands alone.
    signalText_->setText(QString());
    return;
  }
  // Turns a percentage into a fraction, so 75 becomes 0.75. Picture and word use the same fraction
  // and therefore agree.
  const double fraction = static_cast<double>(*signal) / 100.0;
  signalPicture_->setPixmap(widgets::assetPixmap(
      ("icons/shouye_wifi_" + DeviceWifiLogic::getWifiImageName(currentTheme().isDark(), fraction)).toStdString()));
  signalText_->setText(logic_.wifi().getWIfiInSignalStr(fraction));
}

// Takes the text from the label, which holds the full serial even when the marquee shows only part
// of it.
void NvrInfoRows::copySerial() {
  const QString id = serial_->text();
  // The label is empty while there is no device; returning here leaves the clipboard as it was and
  // shows no message.
  if (id.isEmpty()) return;
  QGuiApplication::clipboard()->setText(id);
  core::launch(core::Toast::toast(this, shell::trKey("复制成功")), "serial copied");
}

}  // namespace pages
