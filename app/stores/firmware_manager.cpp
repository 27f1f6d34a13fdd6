#include "stores/firmware_manager.h"

#include <nlohmann/json.hpp>

#include "core/json_util.h"
#include "logging/kq_log.h"

namespace stores {

namespace {

// "https://host/path/file" -> ("host", "path/file"); an address without a path keeps
// its host and has no file name.
std::pair<std::string, std::optional<std::string>> splitAddress(std::string address) {
  for (std::string_view scheme : {"https://", "http://"}) {
    if (address.starts_with(scheme)) {
      address.erase(0, scheme.size());
      break;
    }
  }
  const auto slash = address.find('/');
  if (slash == std::string::npos) return {address, std::nullopt};
  return {address.substr(0, slash), address.substr(slash + 1)};
}

}  // namespace

FirmwareManager& FirmwareManager::getInstance() {
  static FirmwareManager manager;
  return manager;
}

FirmwareManager::FirmwareManager(Preferences& preferences) : preferences_(&preferences) {}

std::optional<FirmwareInfo> FirmwareManager::getFirmwareInfo(std::string_view did) {
  const auto stored = preferences_->get(keys::firmwareInfo, did);
  if (!stored) return std::nullopt;
  const auto json = core::json::parse(*stored);
  if (!json || !json->is_object()) return std::nullopt;
  return FirmwareInfo::fromJson(*json);
}

bool FirmwareManager::store(const FirmwareInfo& info) {
  if (!info.did) return false;
  return preferences_->set(keys::firmwareInfo, *info.did, core::json::dump(info.toJson()));
}

bool FirmwareManager::saveFirmwareInfo(const nlohmann::json& map) {
  if (!map.is_object()) return false;
  return store(FirmwareInfo::fromJson(map));
}

bool FirmwareManager::saveNewMQTTFirmwareInfo(const nlohmann::json& element) {
  if (!element.is_object()) return false;
  FirmwareInfo info;
  info.original = core::json::toString(element.value("channel", nlohmann::json()));
  info.new_ = core::json::toString(element.value("version", nlohmann::json()));
  info.did = core::json::toString(element.value("did", nlohmann::json()));
  info.level = core::json::toString(element.value("level", nlohmann::json()));
  info.remarks = core::json::toString(element.value("remarks", nlohmann::json()));
  if (auto address = core::json::toString(element.value("url", nlohmann::json()))) {
    auto [host, file] = splitAddress(*address);
    info.url = std::move(host);
    info.fileName = std::move(file);
  }
  if (!store(info)) {
    KQLog::warn("a pushed firmware record without a valid device id was not stored");
    return false;
  }
  return true;
}

bool FirmwareManager::removeFirmwareInfo(std::string_view did) { return preferences_->remove(keys::firmwareInfo, did); }

std::optional<bool> FirmwareManager::getCheckServerFirmwareInfo(std::string_view did) {
  return preferences_->get(keys::serverFirmware, did);
}

bool FirmwareManager::setCheckServerFirmwareInfo(std::string_view did) {
  return preferences_->set(keys::serverFirmware, did, true);
}

bool FirmwareManager::deleteCheckServerFirmwareInfo(std::string_view did) {
  return preferences_->remove(keys::serverFirmware, did);
}

std::optional<bool> FirmwareManager::getAppVersionOemId(std::string_view did) {
  return preferences_->get(keys::appVersionOem, did);
}

bool FirmwareManager::saveAppVersionOemId(std::string_view did, std::optional<bool> flag) {
  return preferences_->set(keys::appVersionOem, did, flag);
}

}  // namespace stores
