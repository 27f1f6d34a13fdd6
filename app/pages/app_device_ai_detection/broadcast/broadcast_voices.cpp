#include "pages/app_device_ai_detection/broadcast/broadcast_voices.h"

#include <algorithm>
#include <filesystem>

#include "core/coro.h"
#include "core/json_util.h"
#include "core/overlay_messages.h"
#include "core/service_locator.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/interface/i_small_providers.h"
#include "model/interface/i_user_provider.h"
#include "model/records/device_auth_model.h"
#include "model/records/user_model.h"
#include "model/view_model/device_model.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages::broadcast {
namespace {

constexpr int kPayloadDepth = 16;
constexpr const char* kOldPrivateArea = "私人领域，禁止入内";
constexpr const char* kPrivateArea = "私人区域，禁止入内";

std::string textOfJson(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  return value.dump();
}

const Json* memberOf(const Json& object, const char* key) { return core::json::member(object, key); }

std::string trimmed(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  const auto end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

bool endsWithWav(const std::string& text) {
  if (text.size() < 4) return false;
  std::string tail = text.substr(text.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == ".wav";
}

struct SignedIn {
  std::string userId;
  std::string authKey;
};

QCoro::Task<std::optional<SignedIn>> signedInUser() {
  auto* users = core::tryFind<model::IUserProvider>();
  if (!users) co_return std::nullopt;
  const auto user = co_await users->getSignUser();
  if (!user) co_return std::nullopt;
  co_return SignedIn{std::to_string(user->userId), user->authKey};
}

}  // namespace

bool supportsV2BroadcastContent(const model::DeviceModel* device, model::VoiceType slot) {
  if (!device || slot == model::VoiceType::None) return false;
  if (device->supportVoiceTypedef.value() != 1) return false;
  const auto& auth = device->authModel;
  return auth && auth->settingAuth();
}

std::string textOf(const nlohmann::ordered_json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  return value.dump();
}

QString _normalizeBroadcastName(const std::optional<QString>& name) {
  if (!name || name->isEmpty() || *name == shell::trKey("无")) return shell::trKey("关闭");
  if (*name == QString::fromUtf8(kOldPrivateArea)) return QString::fromUtf8(kPrivateArea);
  return *name;
}

QString _voiceDisplayName(const model::VoiceModel& voice) {
  const QString name = QString::fromStdString(textOf(voice.name));
  return name == shell::trKey("无") ? shell::trKey("关闭") : name;
}

void _appendVoiceOptionIfValid(std::vector<model::VoiceModel>& list, model::VoiceModel voice) {
  const std::string name = textOf(voice.name);
  const std::string url = textOf(voice.url);
  if (name.empty() || url.empty()) return;
  for (const auto& kept : list)
    if (textOf(kept.name) == name && textOf(kept.url) == url) return;
  list.push_back(std::move(voice));
}

std::optional<Json> _decodeCustomVoicePayload(const Json& payload) {
  if (payload.is_object()) return payload;
  if (!payload.is_string() || payload.get_ref<const std::string&>().empty()) return std::nullopt;
  auto decoded = core::json::parseBounded(payload.get_ref<const std::string&>(), kPayloadDepth);
  if (!decoded || !decoded->is_object()) return std::nullopt;
  return decoded;
}

std::vector<model::VoiceModel> localVoicesFrom(const std::optional<JsonMap>& answer) {
  std::vector<model::VoiceModel> voices;
  if (!answer) return voices;
  const auto list = answer->find("list");
  if (list == answer->end() || !list->second.is_array()) return voices;
  for (const Json& element : list->second) {
    if (!element.is_object()) continue;
    model::VoiceModel voice;
    if (const Json* name = memberOf(element, "name")) voice.name = nlohmann::ordered_json(textOfJson(*name));
    if (const Json* url = memberOf(element, "url")) voice.url = nlohmann::ordered_json(textOfJson(*url));
    _appendVoiceOptionIfValid(voices, std::move(voice));
  }
  return voices;
}

std::vector<model::VoiceModel> customVoicesFrom(const std::optional<JsonList>& answer) {
  std::vector<model::VoiceModel> voices;
  if (!answer) return voices;
  for (const Json& element : *answer) {
    if (!element.is_object()) continue;
    model::VoiceModel voice;
    if (const Json* name = memberOf(element, "name")) voice.name = nlohmann::ordered_json(textOfJson(*name));
    if (const Json* url = memberOf(element, "url")) voice.url = nlohmann::ordered_json(textOfJson(*url));
    const Json* payloadValue = memberOf(element, "payload");
    if (const auto payload = payloadValue ? _decodeCustomVoicePayload(*payloadValue) : std::nullopt) {
      if (const Json* name = memberOf(*payload, "name"); name && !textOfJson(*name).empty())
        voice.name = nlohmann::ordered_json(textOfJson(*name));
      if (const Json* saveTime = memberOf(*payload, "saveTime"); saveTime && !saveTime->is_null())
        voice.saveTime = textOfJson(*saveTime);
    }
    _appendVoiceOptionIfValid(voices, std::move(voice));
  }
  std::stable_sort(voices.begin(), voices.end(), [](const model::VoiceModel& a, const model::VoiceModel& b) {
    return a.saveTime.value_or(std::string()) > b.saveTime.value_or(std::string());
  });
  return voices;
}

QCoro::Task<std::vector<model::VoiceModel>> _loadCustomBroadcastVoiceOptions() {
  if (!core::tryFind<model::INotiSoundProvider>()) co_return std::vector<model::VoiceModel>{};
  const auto user = co_await signedInUser();
  auto* sounds = core::tryFind<model::INotiSoundProvider>();
  if (!user || !sounds) co_return std::vector<model::VoiceModel>{};
  const auto answer = co_await sounds->getCustomeSoundFile(user->userId, user->authKey);
  co_return customVoicesFrom(answer);
}

QCoro::Task<DesktopBroadcastVoiceOptions> loadV2BroadcastVoiceGroups(bool hasDevice, model::VoiceType slot) {
  DesktopBroadcastVoiceOptions options;
  options.disabledOption.name = nlohmann::ordered_json(shell::trKey("无").toStdString());
  options.disabledOption.url = nlohmann::ordered_json(std::string());
  auto* sounds = core::tryFind<model::INotiSoundProvider>();
  if (!hasDevice || slot == model::VoiceType::None || !sounds) co_return options;
  try {
    const auto locale = shell::AppTranslationService::currentLocale();
    const std::string language = locale && !locale->language.empty() ? locale->language : std::string("en");
    const auto local = co_await sounds->getLocalSoundFile(language);
    for (auto& voice : localVoicesFrom(local)) _appendVoiceOptionIfValid(options.localVoices, std::move(voice));
    auto custom = co_await _loadCustomBroadcastVoiceOptions();
    for (auto& voice : custom) _appendVoiceOptionIfValid(options.customVoices, std::move(voice));
  } catch (const std::exception& error) {
    core::logOperationFailure("broadcast voices: load", error.what());
  }
  co_return options;
}

QCoro::Task<void> setV2BroadcastContent(std::shared_ptr<model::DeviceModel> device, std::string itemId,
                                        model::VoiceType slot, model::VoiceModel voice,
                                        core::RxMap<std::string, std::string>& names, core::Rx<bool>& saving) {
  if (slot == model::VoiceType::None || !device) co_return;
  std::optional<std::string> before;
  if (const std::string* kept = names.find(itemId)) before = *kept;
  const QString none = shell::trKey("无");
  const QString name = voice.name.is_null() ? none : QString::fromStdString(textOf(voice.name));
  const bool enabling = name != none && name != shell::trKey("关闭");
  names.put(itemId, _normalizeBroadcastName(enabling ? name : none).toStdString());
  saving.set(true);
  bool ok = false;
  try {
    if (auto* provider = core::tryFind<model::IDeviceSettingProvider>()) {
      const std::string url = textOf(voice.url);
      ok = co_await provider->setVoiceInfo(device, url, Json(name.toStdString()), enabling ? 1 : 0, slot,
                                           Json(enabling));
    }
  } catch (const std::exception& error) {
    core::logOperationFailure("broadcast voice: set", error.what());
    ok = false;
  }
  if (ok) {
    core::launch(core::Toast::toast(nullptr, shell::trKey("设置成功")), "broadcast voice set");
  } else {
    if (before) names.put(itemId, *before);
    else names.remove(itemId);
    widgets::showGetSnackBar(shell::trKey("操作失败，请稍后再试"));
  }
  saving.set(false);
}

std::optional<std::string> wavFileNameOf(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  if (!endsWithWav(name)) return std::nullopt;
  return name;
}

std::string _customVoiceNameFromFile(const std::string& fileName, int64_t nowMs) {
  std::string name = trimmed(fileName);
  if (endsWithWav(name)) name = trimmed(name.substr(0, name.size() - 4));
  return name.empty() ? std::to_string(nowMs) : name;
}

QCoro::Task<bool> uploadCustomBroadcastVoiceFile(std::string path, std::string name) {
  if (path.empty() || name.empty() || !core::tryFind<model::INotiSoundProvider>()) co_return false;
  try {
    const auto user = co_await signedInUser();
    auto* sounds = core::tryFind<model::INotiSoundProvider>();
    if (!user || !sounds) co_return false;
    co_return co_await sounds->uploadCustomeSoundFile(user->userId, user->authKey, path, name);
  } catch (const std::exception& error) {
    core::logOperationFailure("broadcast voice: upload", error.what());
  }
  co_return false;
}

}  // namespace pages::broadcast
