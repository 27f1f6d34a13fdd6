/*
 * Carries device replies over to the model and mirrors most of the values in the device store. One
 * function derives the sensor stream mode and split screen state from several reply keys that
 * override one another in a fixed order; the other copies the fields of a finished StatusCommand.
 * They are linked through the store: the 5d flag saved by copyStatusOther decides the stream mode
 * the next time applyMultiSensorRules runs. Optional values missing from a reply mostly leave the
 * earlier state alone.
 */
#include "model/providers/settings/status_copies.h"

#include <charconv>

#include "logging/kq_log.h"
#include "model/providers/settings/setting_call.h"
#include "stores/device_manager.h"

namespace model {

namespace status_copies {

// The whole text must be a number: "4" gives 4, while "4x", an empty text and an overflowing
// number give 0. A result of 0 can therefore mean either a real zero or an unreadable text.
int64_t integerOr0(const std::string& text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end ? value : 0;
}

}  // namespace status_copies

using namespace status_copies;

// Works out one stream mode, m, where later rules replace earlier ones: first the stream value
// itself, then the split screen, then the binocular or 5d cases. Keep that order when adding a
// rule. A reply without the stream key changes nothing.
void applyMultiSensorRules(const device::ReplyMap& reply, DeviceModel& model) {
  const std::string* stream = reply.find("support_mutil_sensor_stream");
  if (!stream) return;
  const std::string s = *stream;
  const int64_t n = integerOr0(s);
  (void)settings::deviceStore().setCacheDeviceChannelSensorStream(model.id, s);
  // Streams 1 and 2 share mode 1; other numbers stand for themselves until a rule below replaces
  // them.
  int64_t m = (n == 1 || n == 2) ? 1 : n;
  if (const std::string* split = reply.find("splitScreen")) {
    const int64_t p = integerOr0(*split);
    int64_t c = p;
    // With splitScreen 1, stream "3" gives mode 4 and other streams give 3; splitScreen 2 gives 4
    // for all of them.
    if (p == 1) m = s == "3" ? 4 : 3;
    else if (p == 2) m = 4;
    const std::string sensors = reply.value("dev_sensor_num");
    // The sensor count refines the split: stream "3", splitScreen "1" and two sensors first give
    // mode 4, then 5 here.
    if (p == 1 && ((s == "3" && sensors == "2") || (s == "4" && sensors == "3"))) {
      m = 5;
      c = 1;
    } else if (s == "4") {
      // Stream "4" without that match drops the split: splitScreen "1" with two sensors first
      // gives mode 3, then ends as mode 4 with split state 0.
      m = 4;
      c = 0;
    }
    model.splitScreen.set(c);
    (void)settings::deviceStore().setSupportSplitScreen(model.id, c);
  }
  const bool binocular = reply.value("support_binocular_mutil") == "1";
  if (s == "3" && binocular) {
    model.supportThreeSensorBinocular.set(true);
    (void)settings::deviceStore().setSupportThreeSensorBinocular(model.id);
  }
  if (s == "4" && binocular) {
    // The mode is worked out anew only while the model holds 0, so a mode set earlier survives
    // repeated replies.
    if (model.supportMutilSensorStream.value() == 0) {
      m = reply.value("support_three_screens") == "1" ? 3 : 4;
      model.supportMutilSensorStream.set(m);
    }
    // Writes only when the store has no mode yet and m is not 0. The return that follows keeps the
    // 5d rule from touching this case.
    if (!settings::deviceStore().getSupportMutilSensorStream(model.id) && m != 0) (void)settings::deviceStore().setSupportMutilSensorStream(model.id, m);
    return;
  }
  // Reads the stored flag, not the reply, and overrides whatever mode the rules above produced.
  if (settings::deviceStore().getSupport5dVirtual(model.id).value_or(0) == 1) {
    m = 5;
    model.supportMutilSensorStream.set(5);
    model.support5dVirtual.set(1);
  } else {
    model.supportMutilSensorStream.set(m);
  }
  (void)settings::deviceStore().setSupportMutilSensorStream(model.id, m);
}

// Plain fields are copied each time, whereas the optional ones further down are copied only when
// the device sent them. do_getStatusOther passes this function to callFamily.
void copyStatusOther(device::StatusCommand& status, DeviceModel& model) {
  auto& devices = settings::deviceStore();
  const std::string& id = model.id;
  model.getStreamFail.set(status.getStreamFail);
  model.supportWorkModePlan.set(status.supportWorkModePlan);
  (void)devices.setSupportWorkModePlan(id, status.supportWorkModePlan);
  model.smartToAovBattery.set(status.smartToAovBattery);
  model.smartToSleepBattery.set(status.smartToSleepBattery);
  model.aovToSleepBattery.set(status.aovToSleepBattery);
  if (model.supportWorkModeV2.value_or(0) < 1) model.aovToSleepBattery.set(status.aovToSleepBattery);
  KQLog::debug("getStatusOther category:" + std::to_string(status.category));
  // Each category raises its own flag and lowers none, so a flag raised earlier stays up. Other
  // categories change nothing.
  if (status.category == 0) model.isSupportBirdDetect.set(true);
  else if (status.category == 1) model.isAiCarDevice.set(true);
  else if (status.category == 2) model.isPetFeederDevice.set(true);
  model.isSupportSmartVideoRecordingMode.set(status.supportRecordSmartMode == 1);
  (void)devices.setSupportRecordSmart(id, status.supportRecordSmartMode);
  model.tfShowType.set(status.tfCapacity);
  (void)devices.setTfShowType(id, status.tfCapacity);
  if (status.support5dVirtual) {
    model.support5dVirtual.set(*status.support5dVirtual);
    (void)devices.setSupport5dVirtual(id, *status.support5dVirtual);
  }
  if (status.support_new_heartbeat) {
    // The model gets a number, with 0 for unreadable text, while the store gets the text as
    // received.
    model.supportNewHeartbeat.set(integerOr0(*status.support_new_heartbeat));
    (void)devices.setSupportNewHeartbeat(id, *status.support_new_heartbeat);
  }
  if (status.snap_pixel) {
    int64_t pixel = 0;
    const std::string& text = *status.snap_pixel;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), pixel);
    // An unreadable text clears the model's value instead of turning it into 0, which is why
    // integerOr0 is not used. The store still receives the raw text.
    model.snapPixel.set(ec == std::errc() && ptr == text.data() + text.size() ? std::optional<int64_t>(pixel)
                                                                              : std::nullopt);
    (void)devices.setcacheDeviceSnapPixel(id, text);
  }
  if (status.noNightMode) {
    model.noNightMode.set(*status.noNightMode);
    (void)devices.setValue(id, stores::keys::noNightMode, *status.noNightMode);
  }
  if (status.noWorkMode) {
    model.noWorkMode.set(*status.noWorkMode);
    (void)devices.setValue(id, stores::keys::noWorkMode, *status.noWorkMode);
  }
  if (status.supportNewVoicePrompt) {
    // Only 1 counts as on, and here the store gets the resulting yes or no rather than the number.
    const bool on = *status.supportNewVoicePrompt == 1;
    model.supportNewVoicePrompt.set(on);
    (void)devices.setSupportNewVoicePrompt(id, on);
  }
  if (status.support_record_mode) {
    model.supportRecordMode.set(*status.support_record_mode);
    (void)devices.setSupportRecordMode(id, *status.support_record_mode);
  }
  if (status.no_support_custom_voice) {
    model.noSupportCustomVoice.set(*status.no_support_custom_voice);
    (void)devices.setNoSupportCustomVoice(id, *status.no_support_custom_voice);
  }
  if (status.profession_security_device) {
    model.professionSecurityDevice.set(*status.profession_security_device);
    (void)devices.setValue(id, stores::keys::professionSecurityDevice, *status.profession_security_device);
  }
  // Kept in the model alone, with no copy in the store.
  if (status.bs_position_support) model.bsPositionSupport.set(*status.bs_position_support);
}

}  // namespace model
