/*
 * Builds the NVR's camera network cells and its clock cells, and turns a pick in a selection sheet
 * into a setter call on the settings logic. The constructor creates the widgets and listens to the
 * page state; a change of device goes through rebind(), which moves the listeners to the new
 * device, and a change of value goes straight to refresh(), which rewrites the labels and
 * visibility. A sheet's callback only calls the logic and closes the sheet; the labels change once
 * the state or the device reports a new value. Sheets and dialogs run as coroutines, so their
 * callbacks hold QPointers, not raw pointers.
 */
#include "pages/app_device_setting/nvr_host_rows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/coro.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/app_device_setting_logic.h"
#include "pages/app_device_setting/nvr_section_look.h"
#include "pages/app_device_setting/nvr_select_sheet.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/message_dialog/confirm_dialogs.h"

namespace pages {

using widgets::colourOf;
using widgets::currentTheme;

namespace nvr_host_rows {

// The time zone sheet is given more height than the region and channel sheets.
constexpr int kChannelSheetHeight = 300;
constexpr int kZoneSheetHeight = 420;
constexpr int kCellGap = 25;

// The position of `text` among `rows`, -1 when none.
int positionOf(const std::vector<QString>& rows, const QString& text) {
  // Compares whole texts and stops at the first match, so of two equal rows the earlier one is
  // taken. With rows "1", "6", "11" the text "11" gives 2.
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i] == text) return static_cast<int>(i);
  // Callers pass this on unchanged as the marked row when the current value is not in the list.
  return -1;
}

// Shared by the cell and its sheet so both carry the same title. Only the part after the band name
// is translated.
QString fiveGhzTitle() { return QStringLiteral("5GHz ") + shell::trKey("无线频道"); }

}  // namespace nvr_host_rows


// Order matters here: refresh() dereferences the labels, the 5 GHz cell and the time widgets
// without null checks, so they must exist before the first rebind() at the end.
NvrHostRows::NvrHostRows(AppDeviceSettingLogic& logic, CellFactory cell, QWidget* parent)
    : QWidget(parent), logic_(logic) {
  setObjectName(QStringLiteral("nvrHostRows"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  column->addWidget(nvr_section_look::sectionTitle(shell::trKey("摄像机网络信息"), "nvrCameraNetworkTitle"));
  auto* network = new QHBoxLayout;
  network->setSpacing(nvr_host_rows::kCellGap);
  area_ = nvr_section_look::valueLabel("nvrAreaValue");
  channel_ = nvr_section_look::valueLabel("nvrChannelValue");
  channel5g_ = nvr_section_look::valueLabel("nvrChannel5gValue");
  // The cell actions are stored in widgets made by the factory, so they check this pointer before
  // touching the rows.
  QPointer<NvrHostRows> self(this);
  network->addWidget(cell(shell::trKey("区域"), area_, [self] { if (self) self->_showAreaSelect(); }, nvr_section_look::forwardArrow()), 1);
  network->addWidget(
      cell(shell::trKey("无线频道"), channel_, [self] { if (self) self->_showWifiChnSelect(); }, nvr_section_look::forwardArrow()), 1);
  // Kept as a member because refresh() hides it for an NVR without the band. The cells in this row
  // have equal stretch, so the remaining two then share the freed width.
  fiveGhzCell_ = cell(nvr_host_rows::fiveGhzTitle(), channel5g_, [self] { if (self) self->_show5GWifiChnSelect(); }, nvr_section_look::forwardArrow());
  network->addWidget(fiveGhzCell_, 1);
  // The spacer is 5 - 25 = -20 wide and is meant to take back most of the row's own gap of 25,
  // leaving 5 before the adaptive label.
  network->addSpacing(5 - nvr_host_rows::kCellGap);
  auto* adaptive = new QLabel(shell::trKey("自适应频道"));
  adaptive->setObjectName(QStringLiteral("nvrAdaptiveChannel"));
  adaptive->setCursor(Qt::PointingHandCursor);
  adaptive->setStyleSheet(
      QStringLiteral("color: %1; background: transparent; font-size: 14px;").arg(colourOf(currentTheme().primary).name()));
  // A QLabel has no clicked signal, so eventFilter() picks the mouse release out by the object
  // name set above. Changing that name in one place only would make the label dead.
  adaptive->installEventFilter(this);
  network->addWidget(adaptive);
  column->addLayout(network);

  timeTitle_ = nvr_section_look::sectionTitle(shell::trKey("时间设置"), "nvrTimeTitle");
  column->addSpacing(15);
  column->addWidget(timeTitle_);
  // The time cells sit in a widget of their own, not in a bare layout, so that refresh() can hide
  // the row with one call.
  timeRow_ = new QWidget;
  timeRow_->setObjectName(QStringLiteral("nvrTimeRow"));
  auto* time = new QHBoxLayout(timeRow_);
  time->setContentsMargins(0, 0, 0, 0);
  time->setSpacing(nvr_host_rows::kCellGap);
  time->addWidget(cell(shell::trKey("时间同步"), nvr_section_look::valueLabel("nvrTimeSyncValue"),
                       [self] { if (self) self->_confirmTimeSync(); }, nvr_section_look::forwardArrow()),
                  1);
  zone_ = nvr_section_look::valueLabel("nvrTimeZoneValue");
  // refresh() reads this maximum back as the width to shorten the text to. Without it the maximum
  // would be Qt's huge default and a long zone name would never be shortened.
  zone_->setMaximumWidth(260);
  time->addWidget(cell(shell::trKey("时区设置"), zone_, [self] { if (self) self->_showTimeZoneSelect(); }, nvr_section_look::forwardArrow()), 1);
  column->addWidget(timeRow_);

  AppDeviceSettingState& state = logic_.state();
  // The parameter is generic so that one lambda fits values of different types; refresh() reads
  // the current values itself and ignores the argument.
  const auto again = [this](const auto&) { refresh(); };
  state.nvrRelayArea.listen(this, again);
  state.nvrRelayWifiChn.listen(this, again);
  state.nvrRelayWifi5GChn.listen(this, again);
  // A new device needs new listeners, not only new texts, hence rebind() here.
  state.deviceModel.listen(this, [this](const auto&) { rebind(); });
  rebind();
}

// Acts on the release, not the press, and returns true so the label does not handle that event as
// well. Other events take the normal path.
bool NvrHostRows::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && watched->objectName() == QLatin1String("nvrAdaptiveChannel")) {
    logic_.setNvrRelayWifiChnAdaptive();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// Drops the subscriptions to the previous device before adding those of the current one; otherwise
// they would pile up with each change of device. Without a device the list stays empty.
void NvrHostRows::rebind() {
  host_.clear();
  const auto desktop = logic_.state().deviceModel.value();
  if (desktop) {
    model::DeviceModel& host = desktop->ownDevice();
    const auto again = [this](const auto&) { refresh(); };
    host_.push_back(host.isNvrSupportApLink5G.listen(again));
    host_.push_back(host.isNvrSupportTimeSet.listen(again));
    host_.push_back(host.nvrTimeZone.listen(again));
  }
  // Runs without a device too, so that the 5 GHz cell and the time row disappear.
  refresh();
}

// Rewrites everything from the current values, so it can run at any time after construction and as
// often as needed. The network texts come from the page state, the visibility from the device.
void NvrHostRows::refresh() {
  const AppDeviceSettingState& state = logic_.state();
  area_->setText(QString::fromStdString(state.nvrRelayArea.value()));
  channel_->setText(QString::fromStdString(state.nvrRelayWifiChn.value()));
  channel5g_->setText(QString::fromStdString(state.nvrRelayWifi5GChn.value()));
  const auto desktop = state.deviceModel.value();
  const model::DeviceModel* host = desktop ? &desktop->ownDevice() : nullptr;
  // Only an explicit true shows the cell; having no device hides it, and so does any other value.
  fiveGhzCell_->setVisible(host && host->isNvrSupportApLink5G.value() == true);
  const bool timed = host && host->isNvrSupportTimeSet.value() == true;
  timeTitle_->setVisible(timed);
  timeRow_->setVisible(timed);
  const QString zone = logic_.timeZone().currentTimeZoneText();
  // The label shows at most 260 pixels of text with an ellipsis at the end; the tooltip below
  // keeps the full name readable.
  zone_->setText(zone_->fontMetrics().elidedText(zone, Qt::ElideRight, zone_->maximumWidth()));
  zone_->setToolTip(zone);
}

// The rows follow the order of areaList, so the picked row number is itself the region index that
// the logic receives.
void NvrHostRows::_showAreaSelect() {
  const AppDeviceSettingState& state = logic_.state();
  std::vector<QString> rows;
  for (const char* area : AppDeviceSettingState::areaList) rows.push_back(QString::fromLatin1(area));
  const int marked = nvr_host_rows::positionOf(rows, QString::fromStdString(state.nvrRelayArea.value()));
  QPointer<AppDeviceSettingLogic> logic(&logic_);
  core::launch(showNvrSelectSheet(this, shell::trKey("区域"), rows, marked, nvr_host_rows::kChannelSheetHeight,
                                  [logic](int row, const std::function<void()>& close) {
                                    // Closes first; the setter then works through the guarded
                                    // logic pointer and needs nothing from the sheet.
                                    close();
                                    if (logic) logic->setNvrRelayArea(row);
                                  }),
               "region sheet");
}

// Offers the 2.4 GHz channels of the current region. The callback keeps its own copies of the list
// and the region, so a pick is read against the rows the user saw even if the region changes while
// the sheet is open.
void NvrHostRows::_showWifiChnSelect() {
  const AppDeviceSettingState& state = logic_.state();
  // Must be a valid position in the channel list, because it selects the region's rows directly.
  const int area = state.currentAreaIndex();
  const auto rows = state.wifiChnList[static_cast<size_t>(area)];
  const int marked = nvr_host_rows::positionOf(rows, QString::fromStdString(state.nvrRelayWifiChn.value()));
  QPointer<AppDeviceSettingLogic> logic(&logic_);
  core::launch(showNvrSelectSheet(this, shell::trKey("无线频道"), rows, marked, nvr_host_rows::kChannelSheetHeight,
                                  [logic, rows, area](int row, const std::function<void()>& close) {
                                    if (logic) {
                                      // The logic wants a channel number, not a row. A text that
                                      // yields no number falls back to the default channel of the
                                      // region.
                                      const auto channel = logic->state().parse24GChannelText(rows[size_t(row)]);
                                      logic->setNvrRelayWifiChn(
                                          channel.value_or(AppDeviceSettingState::default24GChannel(area)));
                                    }
                                    close();
                                  }),
               "2.4 GHz channel sheet");
}

// Works like the 2.4 GHz sheet, but the setter also takes a flag for automatic choice.
void NvrHostRows::_show5GWifiChnSelect() {
  const AppDeviceSettingState& state = logic_.state();
  const int area = state.currentAreaIndex();
  const auto rows = state.wifi5GChnList[static_cast<size_t>(area)];
  const int marked = nvr_host_rows::positionOf(rows, QString::fromStdString(state.nvrRelayWifi5GChn.value()));
  QPointer<AppDeviceSettingLogic> logic(&logic_);
  core::launch(showNvrSelectSheet(this, nvr_host_rows::fiveGhzTitle(), rows, marked, nvr_host_rows::kChannelSheetHeight,
                                  [logic, rows, area](int row, const std::function<void()>& close) {
                                    if (logic) {
                                      const QString& text = rows[size_t(row)];
                                      const bool automatic = logic->state().is5GAutoChannelText(text);
                                      // A channel number goes along even for the automatic row:
                                      // the parsed one, or the region's default when the text
                                      // holds none.
                                      const auto channel = logic->state().parse5GChannelText(text);
                                      logic->setNvrRelayWifi5GChn(
                                          automatic, channel.value_or(AppDeviceSettingState::default5GChannel(area)));
                                    }
                                    close();
                                  }),
               "5 GHz channel sheet");
}

// The items are captured by value, so the picked row indexes the same list that supplied the
// titles.
void NvrHostRows::_showTimeZoneSelect() {
  const auto items = timezoneItems();
  const auto desktop = logic_.state().deviceModel.value();
  // Without a device there is no code to look up.
  const auto code = desktop ? normalizeNvrSettingTimezone(desktop->ownDevice().nvrTimeZone.value()) : std::nullopt;
  const auto index = timezoneIndexOf(items, code);
  std::vector<QString> rows;
  for (const auto& item : items) rows.push_back(formatTimezoneTitle(item));
  QPointer<AppDeviceSettingLogic> logic(&logic_);
  core::launch(showNvrSelectSheet(this, shell::trKey("时区设置"), rows, index ? static_cast<int>(*index) : -1,
                                  nvr_host_rows::kZoneSheetHeight,
                                  [logic, items](int row, std::function<void()> close) {
                                    // The close function is handed to the logic instead of being
                                    // called here, so setNvrTimeZone() decides when the sheet goes
                                    // away.
                                    if (logic)
                                      core::launch(logic->setNvrTimeZone(items[size_t(row)], std::move(close)),
                                                   "NVR time zone");
                                  }),
               "time zone sheet");
}

void NvrHostRows::_confirmTimeSync() {
  QPointer<AppDeviceSettingLogic> logic(&logic_);
  // The lambda captures nothing on purpose: its closure is gone when this method returns, while
  // the coroutine may still be waiting. Parameters are copied into the coroutine's own frame and
  // stay valid.
  auto ask = [](QPointer<NvrHostRows> rows, QPointer<AppDeviceSettingLogic> logic) -> QCoro::Task<void> {
    if (!rows) co_return;
    const auto answer = co_await widgets::showBoolDialog(
        rows, shell::trKey("时间同步"), shell::trKey("即将把设备时间调整至与电脑时间一致，请确认是否执行该操作"));
    // Only an explicit yes counts. The logic pointer is tested after the wait, since the page may
    // have closed while the question was open.
    if (answer == true && logic) co_await logic->syncNvrTime();
  };
  core::launch(ask(QPointer<NvrHostRows>(this), logic), "NVR time sync");
}

}  // namespace pages
