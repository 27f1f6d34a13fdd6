// The firmware notice after a status reply: the cloud's newest firmware for the
// device's version, asked once per run until it settles, kept as a firmware record, and
// the model's firmwareLevel, firmwareInfo and seviceSystemVer derived from it.
#include "cloud_api/app_web_api/app_web_api.h"
#include "core/coro.h"
#include "device/records/record_values.h"
#include "device/records/status_result.h"
#include "logging/kq_log.h"
#include "model/interface/i_language_provider.h"
#include "model/providers/device/device_provider.h"
#include "model/providers/device/field_rules.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "platform/app_info.h"
#include "stores/firmware_manager.h"

namespace model {

namespace firmware_notice {

// Text for the debug log only: the parts 1 and 2 become "[1, 2]".
std::string joined(const std::vector<std::string>& parts) {
  std::string text = "[";
  for (size_t i = 0; i < parts.size(); ++i) text += (i ? ", " : "") + parts[i];
  return text + "]";
}

// The reminder level of the cloud's text.
std::string levelCode(const std::string& level) {
  if (level == "不提醒") return "1";
  if (level == "弱提醒") return "2";
  if (level == "强提醒") return "3";
  if (level == "强制提醒") return "4";
  // Any other text passes through unchanged. The level is parsed as a number later, so a text that
  // is not one ends up as no level.
  return level;
}

std::string textOf(const nlohmann::json& data, const char* key, std::string fallback = {}) {
  // The key must be known to exist before the lookup below, since operator[] on a const JSON
  // object requires it.
  if (!data.is_object() || !data.contains(key)) return fallback;
  const auto& value = data[key];
  if (value.is_string()) return value.get<std::string>();
  // A number is accepted as its JSON text, so 3 reads as "3"; null, booleans and nested values
  // give the fallback.
  if (value.is_number()) return value.dump();
  return fallback;
}

}  // namespace firmware_notice

// Works in two stages: ask the cloud if this is still unsettled, then derive the model's fields
// from whatever record is stored. The second stage runs even when the cloud was not asked or gave
// no usable answer.
QCoro::Task<void> DeviceProvider::_checkFirmwareUpgrade(ModelPtr model,
                                                        std::shared_ptr<const device::StatusResult> result) {
  auto self = core::guard(this);
  stores::FirmwareManager& firmware = stores::FirmwareManager::getInstance();
  const bool checked = firmware.getCheckServerFirmwareInfo(model->id) == true;
  // The version in the status reply wins; the model's own value serves only when the reply has
  // none.
  const std::optional<std::string> version =
      result && result->sys_ver ? result->sys_ver : model->currentSystemVer.value();
  // A stored check mark is not enough without a record: the cloud is then asked again, until this
  // model object is marked as settled.
  if ((!checked || !firmware.getFirmwareInfo(model->id)) && !model->loadedFirmwareFormSever) {
    auto ask = _checkFirmwareFormSever(model->id, version.value_or(""), ILanguageProvider::getWebLanguage());
    const bool settled = co_await ask;
    CORE_GUARD_OR_RETURN(self);
    // An unsettled answer leaves both marks unset, so a later status reply asks again.
    if (settled) {
      model->loadedFirmwareFormSever = true;
      (void)firmware.setCheckServerFirmwareInfo(model->id);
    }
  }
  // Read after the await, because the request may just have saved a record.
  const std::optional<stores::FirmwareInfo> record = firmware.getFirmwareInfo(model->id);
  const bool channel = model->data && model->data->type() == "NVR" && model->nvrId.find('_') != std::string::npos;
  const std::string current = version.value_or("");
  if (record) {
    model->seviceSystemVer.set(record->new_);
    const std::string original = record->original.value_or("");
    const std::string offered = record->new_.value_or("");
    // The record must fit the running version, or have the original "app" or "system", and a level
    // that is already set is not overwritten here.
    if ((original == current || original == "app" || original == "system") && model->firmwareLevel.value() == 0) {
      const auto fresh = field_rules::dottedParts(offered);
      const auto old = field_rules::dottedParts(current);
      KQLog::debug("id: " + model->id + ", ver_new: " + firmware_notice::joined(fresh) +
                   ", ver_old:" + firmware_notice::joined(old));
      if (fresh.size() == 4 && old.size() == 4 && fresh[0] == old[0] && fresh[1] == old[1] && fresh[2] == old[2]) {
        const auto a = device::parseWholeNumber(fresh[3]);
        const auto b = device::parseWholeNumber(old[3]);
        // Equal last numbers mean there is nothing to offer; a last part that is not a number
        // still counts as different.
        if (!a || !b || *a != *b) {
          model->firmwareLevel.set(device::parseWholeNumber(record->level.value_or("")).value_or(0));
          model->firmwareInfo.set(std::make_shared<stores::FirmwareInfo>(*record));
        }
      }
    } else if (offered == current) {
      // The device now runs the offered version, so the record has served its purpose. Without a
      // readable level the method ends here, leaving the record and the model's level as they are.
      const auto level = device::parseWholeNumber(record->level.value_or(""));
      if (!level) co_return;
      // For an NVR channel the level stays untouched, while the record and the info are still
      // cleared.
      if (*level > 1 && !channel) model->firmwareLevel.set(20);
      (void)firmware.removeFirmwareInfo(model->id);
      model->firmwareInfo.set(nullptr);
    }
  } else {
    const int64_t level = model->firmwareLevel.value();
    // Without a record the level returns to 0, except for a channel in one of these states, whose
    // level and info must survive status replies that arrive meanwhile.
    const bool upgrading =
        level == 10 || level == -1 || level == -2 || (level == 20 && model->firmwareProgress.value() > 0);
    if (!channel || !upgrading) {
      model->firmwareLevel.set(0);
      model->firmwareInfo.set(nullptr);
    }
  }
  // Applies after every branch that gets this far, so a record of level "1" shows on the model as
  // 2.
  if (model->firmwareLevel.value() == 1) model->firmwareLevel.set(2);
}

// True means settled, with or without a saved record; false lets the caller ask again later.
QCoro::Task<bool> DeviceProvider::_checkFirmwareFormSever(std::string deviceId, std::string version,
                                                          std::string language) {
  const core::Result<platform::AppInfo> info = co_await platform::AppInfo::getAppInfo();
  if (!info.ok() || !info.value->oemID) co_return false;
  const auto api = cloud_api::AppWebApi::getInstance();
  auto request = api->requestSeverFimwareVersion(language, *info.value->oemID, version);
  const cloud_api::HttpAnswer answer = co_await request;
  const nlohmann::json data = answer.data;
  KQLog::file("FirmwareFormSever11 statusCode：" + std::to_string(answer.statusCode) + " did:" + deviceId +
                  ", data:" + data.dump().substr(0, 512),
              "API");
  // This status counts as settled, so it does not cause a new request with each status reply.
  if (answer.statusCode == 500) co_return true;
  if (answer.statusCode != 200) {
    // Here the code inside the reply's body decides, not the HTTP status; a body without one
    // compares as null and stays unsettled.
    const bool notFound = data.is_object() && data.value("code", nlohmann::json()) == 404;
    co_return notFound;
  }
  const std::string offered = firmware_notice::textOf(data, "version");
  std::string url = firmware_notice::textOf(data, "url");
  if (url.find("https://") != std::string::npos) url = url.substr(std::min<size_t>(8, url.size()));
  const auto slash = url.find('/');
  // Both a host and a path are needed: "host/a.bin" splits into "host" and "a.bin". Anything less
  // settles the question without a record.
  if (slash == std::string::npos || slash == 0 || slash + 1 >= url.size()) co_return true;
  const std::string host = url.substr(0, slash);
  const std::string rest = url.substr(slash + 1);
  const std::string fileName = rest.substr(0, rest.find('/'));
  const auto newLast = device::parseWholeNumber(field_rules::dottedParts(offered).back());
  const auto oldLast = device::parseWholeNumber(field_rules::dottedParts(version).back());
  if (!newLast || !oldLast) co_return false;
  // Only the last parts are compared here, so 6 against 4 goes on and 4 against 4 settles with
  // nothing to offer. The leading parts are checked when the record is used.
  if (*newLast <= *oldLast) co_return true;
  // "original" keeps the version that was asked about; _checkFirmwareUpgrade compares it with the
  // running version to see whether the record still applies.
  nlohmann::json record = {{"original", version},
                           {"new", offered},
                           {"url", host},
                           {"fileName", fileName},
                           {"did", deviceId},
                           {"level", firmware_notice::levelCode(firmware_notice::textOf(data, "level"))},
                           {"md5", data.is_object() && data.contains("MD5") ? data["MD5"] : nlohmann::json()},
                           {"remarks", firmware_notice::textOf(data, "description", " ")}};
  // A record that could not be saved counts as unsettled.
  co_return stores::FirmwareManager::getInstance().saveFirmwareInfo(record);
}

}  // namespace model
