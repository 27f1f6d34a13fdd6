// DeviceSettingProvider: memory card, recording, sound, volume, time display and video
// decoding.
#include <charconv>

#include "device/commands/camera_command.h"
#include "device/commands/card_command.h"
#include "device/commands/control/video_command.h"
#include "device/commands/params_command.h"
#include "device/commands/record_command.h"
#include "device/nvr/wakeup_command_nvr.h"
#include "logging/kq_log.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/providers/settings/setting_call.h"
#include "stores/device_manager.h"

namespace model {

namespace settings_storage {

using device::RecordCommand;

// Accepts a text only if all of it is one number within the int64 range. "12" gives 12, while
// "12a", " 12", "+12", an empty text and an overflowing number give none, which lets callers keep
// an earlier value instead of writing 0.
std::optional<int64_t> wholeNumber(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  int64_t value = 0;
  const char* end = text->data() + text->size();
  const auto [ptr, ec] = std::from_chars(text->data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// The text in what is joined directly to the device id, so it has to bring its own leading space.
void logResult(const DeviceModel& model, const char* what, bool ok) {
  KQLog::file(model.id + what + (ok ? std::string(" true") : std::string(" false")), "API");
}

// Treats the fields in two ways. Card state, sizes and sound are overwritten with what the result
// holds, and an absent record_audio counts as off. The recording switch and the smart mode change
// only when their text is a whole number.
void copyRecordResult(const device::RecordResult& result, DeviceModel& model) {
  model.recordSound.set(result.record_audio.value_or("") == "1");
  model.tfCardStatus.set(result.record_sd_status);
  model.sdfree.set(result.sdfree);
  model.sdtotal.set(result.sdtotal);
  if (auto enable = wholeNumber(result.record_time_enable)) model.recordTimeEnable.set(*enable);
  if (auto smart = wholeNumber(result.record_smart_mode)) model.smartVideoRecordingMode.set(*smart);
  KQLog::file(model.id + " TF Status record_sd_status " + result.record_sd_status.value_or(""));
}

// The disk map of an NVR's answer: disk name to sizes and state; a missing value keeps
// the fresh record's value.
std::map<std::string, NvrStorageInfoModel> disksOf(const nlohmann::ordered_json& answer) {
  // An answer that is not a JSON object yields an empty map, which do_getNVRStorageInfo takes as a
  // failure.
  std::map<std::string, NvrStorageInfoModel> disks;
  if (!answer.is_object()) return disks;
  for (const auto& item : answer.items()) {
    // Named references, not a structured binding: a lambda below captures `entry`.
    const std::string& name = item.key();
    const auto& entry = item.value();
    NvrStorageInfoModel disk;
    if (entry.is_object()) {
      // Takes a JSON integer or a text holding one: 2048 and "2048" both give 2048. A missing key,
      // a fraction such as 20.5 or a text such as "2T" leaves the target untouched.
      auto number = [&entry](const char* key, int64_t& into) {
        auto found = entry.find(key);
        if (found == entry.end()) return;
        if (found->is_number_integer()) into = found->get<int64_t>();
        else if (found->is_string())
          if (auto value = wholeNumber(found->get<std::string>())) into = *value;
      };
      number("diskSpace", disk.diskSpace);
      number("remainSpace", disk.remainSpace);
      number("diskStatus", disk.diskStatus);
    }
    // Runs even when the entry is not an object, so such a disk is still listed, with the default
    // values of a fresh record.
    disks.emplace(name, disk);
  }
  return disks;
}

}  // namespace settings_storage

using namespace settings_storage;
using settings::callFamily;

// The answer lands in the command's recordResult, and the second callback carries it over to the
// model.
QCoro::Task<bool> DeviceSettingProvider::do_tfStatus(ModelPtr model) {
  const bool ok = co_await callFamily<RecordCommand>(
      model, [](RecordCommand& record) { return record.getRecordParam(); },
      [](RecordCommand& record, DeviceModel& m) { copyRecordResult(record.recordResult, m); });
  KQLog::file(model->id + " TF Status result:" + (ok ? "true" : "false"));
  co_return ok;
}

// The device is looked up before the format starts, because its session is needed afterwards to
// empty the file list. Formatting itself does not depend on that lookup: callFamily gets the model
// directly.
QCoro::Task<bool> DeviceSettingProvider::do_tfFormat(ModelPtr model) {
  auto ref = settings::deviceOf(*model);
  const bool ok = co_await callFamily<RecordCommand>(model, [](RecordCommand& record) { return record.formatSD(); });
  logResult(*model, " TF格式化 result", ok);
  // The recordings listed by the card layer are gone after a successful format, so the list is
  // emptied to keep it from offering files that no longer exist. After a failed format it stays.
  if (ok && ref)
    if (auto* card = ref->session->layer<device::CardCommand>()) card->recordFileList.clear();
  co_return ok;
}

QCoro::Task<bool> DeviceSettingProvider::do_getTFRecordResolution(ModelPtr model) {
  co_return co_await callFamily<device::RecordResolutionCommand>(
      model, [](device::RecordResolutionCommand& family) { return family.getRecordResolutionState(); },
      [](device::RecordResolutionCommand& family, DeviceModel& m) {
        // A reply without a resolution keeps the model's earlier one.
        if (family.recordResolut) m.recordResolution.set(*family.recordResolut);
      });
}

QCoro::Task<bool> DeviceSettingProvider::do_setTFRecordResolution(ModelPtr model, int64_t value) {
  // The command takes an int, so the value must fit in one. The lambda captures the converted
  // number by value and thus does not depend on this local.
  const int resolution = static_cast<int>(value);
  co_return co_await callFamily<device::RecordResolutionCommand>(
      model, [resolution](device::RecordResolutionCommand& family) { return family.controlRecordResolution(resolution); });
}

// Sends the value without touching the model; recordTimeEnable is refreshed by the next
// do_tfStatus.
QCoro::Task<bool> DeviceSettingProvider::do_setRecordParams(ModelPtr model, int64_t value) {
  const int allDay = static_cast<int>(value);
  co_return co_await callFamily<RecordCommand>(
      model, [allDay](RecordCommand& record) { return record.setRecordParams(allDay); });
}

// The device is told on for 1 and off for other numbers, while the model keeps the number itself.
QCoro::Task<bool> DeviceSettingProvider::do_recordSmartMode(ModelPtr model, int64_t value) {
  const bool ok = co_await callFamily<RecordCommand>(
      model, [value](RecordCommand& record) { return record.changedRecordSmartMode(value == 1); },
      [value](RecordCommand&, DeviceModel& m) { m.smartVideoRecordingMode.set(value); });
  logResult(*model, " TF 智能录像 result", ok);
  co_return ok;
}

// The wanted state is read from the model, so the caller must set recordSound before calling. If
// the device refuses, the switch is turned back: a model set to true returns to false.
QCoro::Task<bool> DeviceSettingProvider::do_recordSound(ModelPtr model) {
  const bool on = model->recordSound.value().value_or(false);
  const bool ok =
      co_await callFamily<RecordCommand>(model, [on](RecordCommand& record) { return record.changedRecordVoice(on); });
  logResult(*model, " TF 声音开关 result", ok);
  if (!ok) model->recordSound.set(!on);
  co_return ok;
}

// The value does two jobs: it picks which model volume to send, 24 for inVolume and 25 for
// outVolume, and it goes to the device as the parameter number. With value 25 and outVolume 60 the
// call is changeVolume(25, 60). Other values, or a volume not yet set, return false with nothing
// sent.
QCoro::Task<bool> DeviceSettingProvider::do_controlVolume(ModelPtr model, int64_t value) {
  std::optional<int64_t> volume;
  if (value == 24) volume = model->inVolume.value();
  else if (value == 25) volume = model->outVolume.value();
  if (!volume) co_return false;
  const int param = static_cast<int>(value);
  const int level = static_cast<int>(*volume);
  co_return co_await callFamily<device::VideoCommand>(
      model, [param, level](device::VideoCommand& video) { return video.changeVolume(param, level); });
}

QCoro::Task<bool> DeviceSettingProvider::do_setDevBootSound(ModelPtr model, int64_t value) {
  const int ctrl = static_cast<int>(value);
  co_return co_await callFamily<device::ParamsCommand>(
      model, [ctrl](device::ParamsCommand& params) { return params.setBootSound(ctrl); });
}

// Works like do_recordSound: timeOSD must already hold the new state, and a failure flips it back.
// The command wants a number, hence 1 or 0.
QCoro::Task<bool> DeviceSettingProvider::do_setTime(ModelPtr model) {
  const bool on = model->timeOSD.value().value_or(false);
  const bool ok = co_await callFamily<device::VideoCommand>(
      model, [on](device::VideoCommand& video) { return video.changeShowTime(on ? 1 : 0); });
  if (!ok) model->timeOSD.set(!on);
  co_return ok;
}

// The mode is written to the model and to the device store, so both agree after a read.
QCoro::Task<bool> DeviceSettingProvider::do_get12HourMode(ModelPtr model) {
  co_return co_await callFamily<device::CameraCommand>(
      model, [](device::CameraCommand& camera) { return camera.get12HourMode(); },
      [](device::CameraCommand& camera, DeviceModel& m) {
        m.osd12hourMode.set(camera.osd12HourMode);
        (void)stores::DeviceManager::getInstance().setOsd12hourMode(m.id, camera.osd12HourMode);
      });
}

QCoro::Task<bool> DeviceSettingProvider::do_set12HourMode(ModelPtr model, int64_t value) {
  const int mode = static_cast<int>(value);
  // The model takes the mode held by the command object after the call, not the requested number.
  // The store is not written here, unlike in do_get12HourMode.
  co_return co_await callFamily<device::CameraCommand>(
      model, [mode](device::CameraCommand& camera) { return camera.set12HourMode(mode); },
      [](device::CameraCommand& camera, DeviceModel& m) { m.osd12hourMode.set(camera.osd12HourMode); });
}

QCoro::Task<bool> DeviceSettingProvider::do_getVideoDecodeMode(ModelPtr model) {
  // A videoFormat of 1 turns videoDecode on; other formats turn it off.
  co_return co_await callFamily<device::VideoCommand>(
      model, [](device::VideoCommand& video) { return video.getVideoDecodingMode(); },
      [](device::VideoCommand& video, DeviceModel& m) { m.videoDecode.set(video.videoFormat == 1); });
}

// A failed read returns true and leaves the disks of an earlier read in the model. False stands
// for a missing device or command layer, or for an answer without disks.
QCoro::Task<bool> DeviceSettingProvider::do_getNVRStorageInfo(ModelPtr model) {
  auto ref = settings::deviceOf(*model);
  if (!ref) co_return false;
  auto* nvr = ref->session->layer<device::WakeupCommandnvr>();
  if (!nvr) co_return false;
  auto session = ref->session;
  const bool read = co_await nvr->get_nvr_storage();
  if (!read) co_return true;
  // Fetched again because the pointer dates from before the wait. storageInfoMap is checked as
  // well, since it may hold nothing even after a successful read.
  nvr = session->layer<device::WakeupCommandnvr>();
  if (!nvr || !nvr->storageInfoMap) co_return false;
  auto disks = disksOf(*nvr->storageInfoMap);
  // Leaving before the assign keeps the known disks when the answer names none.
  if (disks.empty()) co_return false;
  model->nvrStorageInfoMap.assign(std::move(disks));
  co_return true;
}

}  // namespace model
