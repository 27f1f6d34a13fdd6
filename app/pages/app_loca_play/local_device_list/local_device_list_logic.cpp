#include "pages/app_loca_play/local_device_list/local_device_list_logic.h"

#include <QDebug>

#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_loca_play/app_loca_play_logic.h"

namespace pages {

AppLocalPlayLogic& LocalDeviceListLogic::controller() { return static_cast<AppLocalPlayLogic&>(*this); }
const AppLocalPlayLogic& LocalDeviceListLogic::controller() const {
  return static_cast<const AppLocalPlayLogic&>(*this);
}

QCoro::Task<void> LocalDeviceListLogic::toggleDeviceSelection(std::shared_ptr<model::DeviceModel>) {
  qWarning() << "toggleDeviceSelection: not yet";
  co_return;
}
QCoro::Task<void> LocalDeviceListLogic::selectDevice(std::shared_ptr<model::DeviceModel>) { co_return; }
void LocalDeviceListLogic::clearPlay(std::shared_ptr<model::DeviceModel>) { qWarning() << "clearPlay: not yet"; }
void LocalDeviceListLogic::stopRecord(std::shared_ptr<model::DeviceModel>) { qWarning() << "stopRecord: not yet"; }
void LocalDeviceListLogic::stopNvrRecordPlay(std::shared_ptr<model::DeviceModel>) {
  qWarning() << "stopNvrRecordPlay: not yet";
}
QCoro::Task<void> LocalDeviceListLogic::continueRecordPlay(std::shared_ptr<model::DeviceModel>) { co_return; }
QCoro::Task<bool> LocalDeviceListLogic::deviceHasRecordings(std::shared_ptr<model::DeviceModel>) { co_return false; }
QString LocalDeviceListLogic::getItemSubTitle(int) { return QString(); }
int LocalDeviceListLogic::recordingStateOf(const std::string&) const { return 1; }
void LocalDeviceListLogic::selectedNvrDevice(model::DeviceDesktop& host, int64_t channel) {
  host.deviceReplaySelectedNvrChannel.set(channel);
}
void LocalDeviceListLogic::expandedToggledNvrDevice(model::DeviceDesktop&) { qWarning() << "fold: not yet"; }
void LocalDeviceListLogic::copyDeviceId(const QString&) { qWarning() << "copyDeviceId: not yet"; }
void LocalDeviceListLogic::openFileListPanel(std::shared_ptr<model::DeviceModel>, double) {
  qWarning() << "openFileListPanel: not yet";
}
void LocalDeviceListLogic::closeFileListPanel(double) { qWarning() << "closeFileListPanel: not yet"; }
void LocalDeviceListLogic::updateSearchKeyword(const QString& keyword) { searchQuery.set(keyword); }
void LocalDeviceListLogic::clearSearchKeyword() { updateSearchKeyword(QString()); }
void LocalDeviceListLogic::selectSingleDate(const QDateTime&) { qWarning() << "selectSingleDate: not yet"; }
QCoro::Task<void> LocalDeviceListLogic::selectedDate(const QDateTime&) { co_return; }
void LocalDeviceListLogic::toggleDatePicker() { showDatePicker.set(!showDatePicker.value()); }
void LocalDeviceListLogic::closeDatePicker() { showDatePicker.set(false); }
void LocalDeviceListLogic::toggleCalendarFloating() { calendarFloating.set(!calendarFloating.value()); }
void LocalDeviceListLogic::refreshData() { qWarning() << "refreshData: not yet"; }
void LocalDeviceListLogic::closeDeviceList() {
  panelOpenFrame_.cancel();
  panelClose_.cancel();
  channelRetry_.cancel();
}

}  // namespace pages
