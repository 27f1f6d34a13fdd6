/*
 * Keeps the settings page's state on top of the device-management state, which supplies the
 * selected device, and translates the NVR's Wi-Fi channels between numbers and labels.
 * followLanguage builds the channel tables and remembers the two translated words that the text
 * and parse functions rely on, so the constructor runs it, and it has to run again after a
 * language change. The full-colour hours live here until a device model is tied.
 */
#include "pages/app_device_setting/app_device_setting_state.h"

#include "core/service_locator.h"
#include "model/view_model/device_model.h"
#include "translations/tr.h"
#include "widgets/management/app_device_manage_state.h"

namespace pages {

namespace app_device_setting_state {
namespace {

// Both ends are included: 1 to 3 gives "1", "2", "3". A start above the end gives an empty list.
std::vector<QString> numbered(int from, int to) {
  std::vector<QString> labels;
  for (int n = from; n <= to; ++n) labels.push_back(QString::number(n));
  return labels;
}

// 0 for the table's word, the number of a decimal text, else none.
std::optional<int> channelOf(const QString& text, const QString& zeroWord) {
  // The word is tested first because it is no number and toInt would reject it. "40" gives 40 and
  // "abc" gives none; the number is not checked against the channel tables, so "99" gives 99.
  if (text == zeroWord) return 0;
  bool ok = false;
  const int channel = text.toInt(&ok, 10);
  return ok ? std::optional<int>(channel) : std::nullopt;
}

std::vector<QString> labelled(const QString& first, std::initializer_list<int> channels) {
  std::vector<QString> labels{first};
  for (int channel : channels) labels.push_back(QString::number(channel));
  return labels;
}

}  // namespace
}  // namespace app_device_setting_state

using namespace app_device_setting_state;

AppDeviceSettingState::AppDeviceSettingState() : AppDeviceSettingState(widgets::registeredManageState()) {}

AppDeviceSettingState::AppDeviceSettingState(widgets::AppDeviceManageState& manage)
    : deviceModel(manage.deviceModel), currentIntercom(manage.currentIntercom), manage_(manage) {
  followLanguage();
}

void AppDeviceSettingState::followLanguage() {
  const QString other = shell::trKey("其他");
  const QString automatic = shell::trKey("自动");
  // A shown value equal to the old word is replaced by the new one, while a number such as "6"
  // stays. This must happen before the labels are overwritten below, or the old word could not be
  // recognised. On the first call both labels are empty and nothing is replaced.
  if (!otherLabel_.isEmpty() && nvrRelayWifiChn.value() == otherLabel_.toStdString())
    nvrRelayWifiChn.set(other.toStdString());
  if (!automaticLabel_.isEmpty() && nvrRelayWifi5GChn.value() == automaticLabel_.toStdString())
    nvrRelayWifi5GChn.set(automatic.toStdString());
  otherLabel_ = other;
  automaticLabel_ = automatic;
  std::vector<QString> mkk{other};
  for (const QString& label : numbered(1, 13)) mkk.push_back(label);
  // Indexed by area. Only the first list starts with the word, so there position equals channel
  // number; in the other two, position 0 is channel 1.
  wifiChnList = {mkk, numbered(1, 11), numbered(1, 13)};
  const std::initializer_list<int> low{36, 40, 44, 48, 52, 56, 60, 64};
  const std::initializer_list<int> mid{100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 140};
  const std::initializer_list<int> high{149, 153, 157, 161, 165};
  std::vector<QString> mkk5 = labelled(automatic, low);
  for (int channel : mid) mkk5.push_back(QString::number(channel));
  // Copied once the middle channels are in, so it holds all of mkk5 plus the high ones: 20 labels
  // become 25. eu5 skips the middle channels and has 14.
  std::vector<QString> fcc5 = mkk5;
  for (int channel : high) fcc5.push_back(QString::number(channel));
  std::vector<QString> eu5 = labelled(automatic, low);
  for (int channel : high) eu5.push_back(QString::number(channel));
  wifi5GChnList = {mkk5, fcc5, eu5};
}

int AppDeviceSettingState::currentAreaIndex() const {
  const std::string& area = nvrRelayArea.value();
  for (size_t i = 0; i < areaList.size(); ++i)
    if (area == areaList[i]) return static_cast<int>(i);
  // A text that is not in the list falls back to the first area.
  return 0;
}

// Channel 0 is shown as the word only in the first area; in another area it gives "0".
QString AppDeviceSettingState::wifi24GChannelText(int64_t area, int64_t channel) const {
  if (normalAreaIndex(area) == 0 && channel == 0) return otherLabel_;
  return QString::number(channel);
}

// The flag wins over the number: automatic with channel 36 still gives the word.
QString AppDeviceSettingState::wifi5GChannelText(bool automatic, int64_t channel) const {
  return automatic ? automaticLabel_ : QString::number(channel);
}

std::optional<int> AppDeviceSettingState::parse24GChannelText(const QString& text) const {
  return channelOf(text, otherLabel_);
}

std::optional<int> AppDeviceSettingState::parse5GChannelText(const QString& text) const {
  return channelOf(text, automaticLabel_);
}

std::shared_ptr<model::DeviceModel> AppDeviceSettingState::device() const { return manage_.selectedDeviceModel(); }

// The reference points into the tied model or into this state, so fetch it again after
// tieFullColorPeriod instead of keeping it.
core::Rx<int64_t>& AppDeviceSettingState::full_color_start() {
  return fullColorPeriodOwner_ ? fullColorPeriodOwner_->full_color_start : ownFullColorStart_;
}

core::Rx<int64_t>& AppDeviceSettingState::full_color_end() {
  return fullColorPeriodOwner_ ? fullColorPeriodOwner_->full_color_end : ownFullColorEnd_;
}

// Null leaves the earlier tie in place. The shared pointer keeps the tied model alive, and the
// hours held here are not copied into it.
void AppDeviceSettingState::tieFullColorPeriod(std::shared_ptr<model::DeviceModel> device) {
  if (device) fullColorPeriodOwner_ = std::move(device);
}

}  // namespace pages
