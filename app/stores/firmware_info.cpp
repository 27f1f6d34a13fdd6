#include "stores/firmware_info.h"

#include <array>
#include <nlohmann/json.hpp>
#include <utility>

#include "core/json_util.h"

namespace stores {

namespace {

using Field = std::optional<std::string> FirmwareInfo::*;
constexpr std::array<std::pair<const char*, Field>, 8> kFields{{
    {"original", &FirmwareInfo::original},
    {"new", &FirmwareInfo::new_},
    {"url", &FirmwareInfo::url},
    {"fileName", &FirmwareInfo::fileName},
    {"did", &FirmwareInfo::did},
    {"level", &FirmwareInfo::level},
    {"remarks", &FirmwareInfo::remarks},
    {"md5", &FirmwareInfo::md5},
}};

}  // namespace

FirmwareInfo FirmwareInfo::fromJson(const nlohmann::json& json) {
  FirmwareInfo info;
  for (const auto& [name, field] : kFields) {
    const auto* value = core::json::member(json, name);
    if (value && (value->is_string() || value->is_number())) info.*field = core::json::toString(*value);
  }
  return info;
}

nlohmann::json FirmwareInfo::toJson() const {
  nlohmann::json json = nlohmann::json::object();
  for (const auto& [name, field] : kFields) {
    json[name] = (this->*field) ? nlohmann::json(*(this->*field)) : nlohmann::json(nullptr);
  }
  return json;
}

}  // namespace stores
