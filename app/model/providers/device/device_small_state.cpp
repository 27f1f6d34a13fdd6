/*
 * Serves small per-device values from the process-wide device store, transfers preset pictures
 * through the cloud, and runs at most one LAN address search. The store calls are thin and
 * synchronous; the cloud calls are coroutines that first need a signed-in user and end early
 * without one. An upload passes through a local JPEG copy, then a token request, then the file
 * transfer, and each step runs only if the one before succeeded. The address search lives in a
 * socket owned by the object, so replacing or releasing that socket ends it.
 */
#include "model/providers/device/device_small_state.h"

#include <QImage>
#include <QString>
#include <charconv>
#include <filesystem>

#include "cloud_api/app_web_api/app_web_api.h"
#include "device/basis_device.h"
#include "device/lan_search/device_search.h"
#include "logging/kq_log.h"
#include "model/providers/device/edit_support.h"
#include "platform/app_cloud_file.h"
#include "platform/app_info.h"
#include "platform/user_manager.h"
#include "stores/device_manager.h"
#include "stores/key_parts.h"

namespace model {

namespace device_small_state {

// The cloud's preset number: the page's index + 1 (an index that is not a number is 0).
int64_t cloudPresetNumber(const std::string& index) {
  // The whole text must be a number: "4" gives 5, while "4a", an empty text or a value too large
  // for 64 bits falls back to 0 and gives 1.
  int64_t value = 0;
  const auto [end, error] = std::from_chars(index.data(), index.data() + index.size(), value);
  if (error != std::errc() || end != index.data() + index.size()) value = 0;
  return value + 1;
}

// A JPEG copy of the source picture at `target` (replaced when it exists).
bool writeJpegCopy(const std::string& source, const std::filesystem::path& target) {
  // The error code keeps both filesystem calls from throwing. It is not read, because a folder
  // that could not be made shows up as a failed save below.
  std::error_code error;
  std::filesystem::create_directories(target.parent_path(), error);
  // Removed before the source is loaded, so a picture that cannot be read does not leave the
  // previous copy behind as if it were the new one.
  std::filesystem::remove(target, error);
  QImage picture;
  if (!picture.load(QString::fromStdString(source))) return false;
  // The format is named explicitly, so the result is a JPEG whatever format the source had.
  return picture.save(QString::fromStdString(target.string()), "JPG");
}

}  // namespace device_small_state

using namespace device_small_state;
using edit_support::store;

DeviceSmallState::DeviceSmallState(DeviceProvider& provider) : provider_(provider) {}
// Destroying the object also ends a running address search, since addressSearch_ owns its socket.
DeviceSmallState::~DeviceSmallState() = default;

bool DeviceSmallState::setCurrentIntercomState(const std::string& deviceId, std::optional<bool> on) {
  return store().setCurrentIntercomState(deviceId, on);
}

// The id is taken by value because it is used after the first co_await, when a caller's reference
// might no longer be valid.
QCoro::Task<bool> DeviceSmallState::getCurrentIntercomState(std::string deviceId) {
  const auto info = co_await platform::AppInfo::getAppInfo();
  // App information that cannot be read is treated like a missing push mask; the stored mode is
  // still looked up.
  const std::string pushMask = info.ok() ? info.value->pushMask.value_or("") : std::string();
  if (const auto stored = store().getCurrentIntercomState(deviceId, pushMask)) co_return *stored;
  const auto echo = store().getDeviceCurrentEchoCancellation(deviceId);
  co_return echo.has_value() && *echo != "0";
}

bool DeviceSmallState::configDeviceKanShou(const std::string& deviceId, std::optional<int64_t> preset) {
  return store().configDeviceKanShou(deviceId, preset);
}

std::optional<int64_t> DeviceSmallState::getDeviceKanShou(const std::string& deviceId) {
  return store().getDeviceKanShou(deviceId);
}

bool DeviceSmallState::setDeviceAlarmWhiteLightMode(const std::string& deviceId, int64_t mode) {
  return store().setDeviceAlarmWhiteLightMode(deviceId, mode);
}

int64_t DeviceSmallState::getDeviceAlarmWhiteLightMode(const std::string& deviceId) {
  // A device with nothing stored reads as 0, so callers cannot tell that from a stored 0.
  // getDeviceKanShou keeps the two apart.
  return store().getDeviceAlarmWhiteLightMode(deviceId).value_or(0);
}

bool DeviceSmallState::setDeviceScanString(const std::string& deviceId) { return store().setDeviceScanString(deviceId); }

bool DeviceSmallState::setMutilpStreamModeType(const std::string& deviceId) {
  return store().setMutilpStreamModeType(deviceId);
}

// Gives none in three cases that the caller cannot tell apart: no signed-in user, a status other
// than 200, or a reply that is not a JSON object.
QCoro::Task<std::optional<JsonMap>> DeviceSmallState::requestPresetImage(std::string deviceId) {
  const auto user = platform::UserManager::getInstance().currentUser();
  if (!user) co_return std::nullopt;
  const auto answer = co_await cloud_api::AppWebApi::getInstance()->requestPresetImage(std::to_string(user->id),
                                                                                       user->authKey, deviceId);
  if (answer.statusCode != 200) co_return std::nullopt;
  co_return edit_support::jsonMapOf(answer.data);
}

QCoro::Task<bool> DeviceSmallState::requestPresetTokenUpload(std::string deviceId, std::string index,
                                                             std::string sourcePath) {
  const auto user = platform::UserManager::getInstance().currentUser();
  if (!user) co_return false;
  // Must come before the working path is built, because the id becomes a folder name in it.
  if (!stores::isValidKeyPart(deviceId)) {
    KQLog::file("preset picture refused: the device id cannot be a folder name", "API");
    co_return false;
  }
  const int64_t number = cloudPresetNumber(index);
  // One working file per device, shared by all its presets; each upload replaces it.
  const std::filesystem::path working = device::BasisDevice::documentsRoot() / deviceId / "preset" / "temp.jpg";
  // Converting before the token request means an unreadable picture costs no cloud call.
  if (!writeJpegCopy(sourcePath, working)) {
    KQLog::file("preset picture of " + deviceId + " not converted", "API");
    co_return false;
  }
  const std::string userId = std::to_string(user->id);
  const auto answer = co_await cloud_api::AppWebApi::getInstance()->requestPresetToken(userId, user->authKey, deviceId,
                                                                                       std::to_string(number));
  if (answer.statusCode != 200 || !answer.data.is_object()) co_return false;
  const auto token = answer.data.find("token");
  // The type is checked here because get<std::string>() below throws on a value that is not a
  // string.
  if (token == answer.data.end() || !token->is_string()) co_return false;
  KQLog::file(" 上传预置位 AppCloudFile.upload " + sourcePath + "  upUserId:" + userId, "API");
  // The key uses the same number the token was requested for: index "0" of device X gives
  // "Preset_X_1.jpg".
  const std::string key = "Preset_" + deviceId + "_" + std::to_string(number) + ".jpg";
  const auto stored = co_await platform::AppCloudFile::uploadFile(working.string(), key, token->get<std::string>());
  // ok() is tested first, so the value is only read when there is one; an upload that completed
  // but answered false also counts as failed.
  const bool result = stored.ok() && *stored.value;
  KQLog::file(std::string(" 上传预置位 AppCloudFile.upload 结果: ") + (result ? "true" : "false"), "API");
  co_return result;
}

// None means only that nobody is signed in. Any status, failures included, is handed back for the
// caller to judge.
QCoro::Task<std::optional<int64_t>> DeviceSmallState::requestDeletePresetImage(std::string deviceId,
                                                                                std::string index) {
  const auto user = platform::UserManager::getInstance().currentUser();
  if (!user) co_return std::nullopt;
  const auto answer = co_await cloud_api::AppWebApi::getInstance()->requestDeletePresetImage(
      std::to_string(user->id), user->authKey, deviceId, std::to_string(cloudPresetNumber(index)));
  co_return answer.statusCode;
}

void DeviceSmallState::getAddress2(std::function<void(std::string)> action, const std::string& deviceId) {
  // The earlier search ends first, so its callback is dropped even when the new search fails to
  // start.
  stopAddressSearch();
  // The callback outlives this call, so it holds its own action and id. Other cameras answer the
  // same search and are filtered out by id.
  auto started = device::DeviceSearch::searchCamera([action = std::move(action), deviceId](const device::SearchResult& found) {
    if (found.deviceId == deviceId && action) action(found.address);
  });
  if (!started.ok()) {
    KQLog::file("LAN address search not started: " + started.errorMessage, "API");
    return;
  }
  // Keeping the socket is what keeps the search alive; dropping it here would end the search at
  // once.
  addressSearch_ = std::move(*started.value);
}

void DeviceSmallState::stopAddressSearch() { addressSearch_.reset(); }

}  // namespace model
