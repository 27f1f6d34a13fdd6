// The full and the short sign-out, and the session-expiry hook.
#include <QCoroTask>

#include "cloud_api/app_web_api/app_web_api.h"
#include "cloud_api/app_web_client/app_web_client.h"
#include "core/coro.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_provider.h"
#include "model/interface/i_message_provider.h"
#include "model/providers/cloud_reply.h"
#include "model/providers/push_channel.h"
#include "model/providers/user_provider.h"
#include "model/view_model/device_model.h"
#include "platform/user_manager.h"
#include "stores/config_manager.h"
#include "stores/device_manager.h"
#include "stores/preferences.h"

namespace model {

namespace {

using cloud_reply::codeOf;

// The per-device service values of the user that a sign-out forgets.
#define MODEL_SIGN_OUT_DEVICE_KEYS(X)                                                                  \
  X(supportOnlineGuard) X(onlineGuardPackageStatus) X(onlineGuardServiceTimes) X(supportTelephoneAlarm) \
  X(telephoneAlarmPackageStatus) X(telephoneAlarmPackageTimes) X(yunYingDeviceConfig) X(ai104Deadline)  \
  X(aiAlarmSalesGoods) X(supportAiAlarm) X(aiAlarmPackageTimes) X(aiAlarmPackageStatus)

// The user's operations and advertising configuration (kept by the operations sweep).
#define MODEL_SIGN_OUT_USER_KEYS(X)                                                                      \
  X(adExperimentsEvaluate) X(adExperimentsEvaluateNew) X(adUserConfig) X(deviceVas) X(userCustomConfig)  \
  X(userSystemSettingPage) X(userSystemSettingUi) X(deviceCustomConfig) X(adHotOpen) X(cloudStorageData) \
  X(wideViewData) X(newStartPageOpen) X(adGeneralControl) X(adSplashDisplayFlag) X(adNativeDisplayFlag)  \
  X(adInterstitialDisplayFlag)

// Walks the provider's current device list and passes std::nullopt for the listed keys of each
// device, then removes the user's name watermark there. Without a registered device provider
// nothing is touched. A device that has already left the list is not reached, so this has to run
// before devices are deleted or cleaned.
void forgetDeviceValues(const std::string& uid) {
  auto* devices = core::tryFind<IDeviceProvider>();
  if (!devices) return;
  stores::DeviceManager& store = stores::DeviceManager::getInstance();
  // The batch object lives until the function returns, so it spans the writes for all devices.
  auto batch = store.batch();
  for (const ModelPtr& model : devices->getDevices()) {
    if (!model) continue;
    const std::string did = model->id;
// One list entry becomes one call: X(ai104Deadline) expands to store.setValue(did,
// stores::keys::ai104Deadline, std::nullopt). To forget another per-device value, add its key to
// the list; the loop stays as it is.
#define MODEL_FORGET(key) (void)store.setValue(did, stores::keys::key, std::nullopt);
    MODEL_SIGN_OUT_DEVICE_KEYS(MODEL_FORGET)
#undef MODEL_FORGET
    (void)store.removeNameWaterMark(did, uid);
  }
}

// Removes the listed keys for this uid only; the batch is declared first so that all removals fall
// within its lifetime.
void forgetOperationsConfig(const std::string& uid) {
  stores::Preferences& preferences = stores::Preferences::instance();
  stores::Preferences::Batch batch(preferences);
#define MODEL_FORGET(key) (void)preferences.remove(stores::keys::key, uid);
  MODEL_SIGN_OUT_USER_KEYS(MODEL_FORGET)
#undef MODEL_FORGET
}

// The upload credentials of the logs (object storage and P2P log host).
void forgetUploadCredentials(const std::string& uid) {
  platform::UserManager& users = platform::UserManager::getInstance();
  (void)users.setQiniuLogUpdateTime(uid, 0);
  (void)users.setQiniuLogUpdateToken(uid, "");
  (void)users.setAppP2pLogUpdateTime(uid, 0);
  (void)users.setAppP2pLogUpdateToken(uid, "");
  (void)users.setAppP2pLogUpdateHost(uid, "");
}

// The server ends the session with 401/601, or with code 200 (and 10036 for the full form).
bool sessionEnded(const cloud_reply::Answer& answer, bool full) {
  // These two statuses count whatever the body holds. With status 200 the body must be an object:
  // body code 10036 gives true for the full form and false for the short one, and a body that is
  // not an object gives false for both.
  if (answer.statusCode == 401 || answer.statusCode == 601) return true;
  if (answer.statusCode != 200 || !answer.data.is_object()) return false;
  const auto code = codeOf(answer.data);
  return code == 200 || (full && code == 10036);
}

}  // namespace

QCoro::Task<int64_t> UserProvider::signOut() {
  auto ended = endSession(true);
  co_return co_await ended;
}

// The short form runs the shared cleanup but skips the steps guarded by full, so the per-device
// values, the upload credentials, the operations configuration and the push connection are left
// alone.
QCoro::Task<int64_t> UserProvider::signOutRegister() {
  auto ended = endSession(false);
  co_return co_await ended;
}

// Returns kNobodySignedIn without a request when no user is stored, otherwise the HTTP status of
// the logout request. That status does not tell whether the server confirmed: a 200 with an
// unaccepted body code takes the unconfirmed path and still returns 200. On both paths the local
// user is logged out.
QCoro::Task<int64_t> UserProvider::endSession(bool full) {
  platform::UserManager& users = platform::UserManager::getInstance();
  // The shared pointer keeps the record, and the authKey sent below, alive across the awaits. The
  // id is copied because clearSession still needs it after users.logout().
  const std::shared_ptr<platform::UserInfo> stored = users.currentUser();
  if (!stored) co_return kNobodySignedIn;
  const int64_t uid = stored->id;
  const std::string uidText = std::to_string(uid);
  auto infoTask = services_.appInfo();
  const core::Result<platform::AppInfo> infoResult = co_await infoTask;
  // Failing to read the app info does not stop the sign-out; a default AppInfo takes its place.
  const platform::AppInfo info = infoResult.value.value_or(platform::AppInfo{});
  // The upload has to finish before the logout request, while the server session is still open.
  if (full && info.oemID.value_or("") == "CRVN") {
    if (auto* devices = core::tryFind<IDeviceProvider>()) {
      auto has = devices->checkApLocalDevceHas();
      if (co_await has) {
        auto upload = devices->uploadAPDeviceToServer();
        co_await upload;
      }
    }
  }
  const std::shared_ptr<cloud_api::AppWebClient> client = cloud_api::AppWebClient::_instance();
  auto logoutTask = client->logout(stored->authKey, uidText);
  const cloud_reply::Answer answer = co_await logoutTask;
  cloud_reply::logStep(full ? " signout " : "signOutRegister ", uidText, answer);
  if (!sessionEnded(answer, full)) {
    // The user was told he signed out: the stored record (with its token and password)
    // and the upload credentials go even when the server did not confirm.
    KQLog::warn("sign-out not confirmed by the server, status " + std::to_string(answer.statusCode) +
                    "; the stored user is removed",
                "API");
    // This branch does not go through clearSession, so the full form's credential and push steps
    // are repeated here.
    if (full) {
      forgetUploadCredentials(uidText);
      pushChannelSlot()->closeConnect();
    }
    (void)users.logout();
    _userModel = nullptr;
    hasSignIn.reset();
    co_return answer.statusCode;
  }
  auto clear = clearSession(uid, full, info.pushMask.value_or(""));
  co_await clear;
  co_return answer.statusCode;
}

// Works from the uid it is given, not from the current user, because users.logout() comes midway
// and later steps still need the id. Steps of a provider that is not registered are skipped.
QCoro::Task<void> UserProvider::clearSession(int64_t uid, bool full, std::string pushMask) {
  const std::string uidText = std::to_string(uid);
  platform::UserManager& users = platform::UserManager::getInstance();
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();
  stores::ConfigManager& config = stores::ConfigManager::getInstance();
  auto* deviceProvider = core::tryFind<IDeviceProvider>();
  if (full) {
    // Needs the provider's device list, so it comes ahead of deleteAllApDevice and cleanDevice.
    forgetDeviceValues(uidText);
    (void)devices.removeTrackingStrShow(uidText);
  }
  (void)devices.deleteStartPageUrl();
  if (full) {
    devices.clearModelMap();
    (void)devices.setHomeDeleteLunBo();
  }
  (void)config.deleteNewCloudSwitch(uidText);
  (void)devices.deleteMqttInfo(uidText);
  if (deviceProvider) {
    auto removed = deviceProvider->deleteAllApDevice();
    co_await removed;
  }
  if (full) {
    (void)devices.removeFirmwareUpdateMode(uidText);
    (void)config.setNtpRequestTime();
  }
  // Cleared before the awaits that follow, so code running while they are suspended no longer
  // finds the user model.
  _userModel = nullptr;
  (void)users.setAppAllPush(uidText);
  if (full) {
    auto reset = resetMQTTRev(uidText);
    co_await reset;
    forgetUploadCredentials(uidText);
    (void)config.setMqttDeviceList(uidText, std::nullopt);
    if (pushMask != "QUBRAN") (void)devices.setUserSelectedCity();
  }
  (void)users.logout();
  // Launched without being awaited, so the messages may still be in cleaning when this coroutine
  // finishes.
  if (auto* messages = core::tryFind<IMessageProvider>()) core::launch(messages->cleanMessage(), "cleanMessage");
  if (deviceProvider) {
    auto cleaned = deviceProvider->cleanDevice();
    co_await cleaned;
  }
  const std::shared_ptr<cloud_api::AppWebApi> api = cloud_api::AppWebApi::getInstance();
  auto cache = api->clearCache();
  co_await cache;
  if (full) {
    forgetOperationsConfig(uidText);
    (void)users.setCustomLan("support", std::nullopt);
    (void)users.setCustomLan("unSupport", std::nullopt);
    pushChannelSlot()->closeConnect();
  }
  services_.closeWakeServers();
  services_.cleanMessages(uidText);
  hasSignIn.reset();
}

// Keeps one registration per provider: the earlier listener is cancelled before the callback is
// replaced, so a second call does not make one expiry fire twice. The listener captures this and
// must not outlive the provider.
void UserProvider::listenUserSignInExpired(std::function<void()> action) {
  expiryListener_.cancel();
  _signInStateCallback = std::move(action);
  expiryListener_ = cloud_api::AppWebApi::getInstance()->addListener(
      [this](const std::string& a, const std::string& b, const std::string& c) { authErrorCallback(a, b, c); });
}

// The three strings are ignored, and an empty callback makes this a no-op.
void UserProvider::authErrorCallback(const std::string&, const std::string&, const std::string&) {
  if (_signInStateCallback) _signInStateCallback();
}

}  // namespace model
