#include "device/support_device/support_device_manager.h"

#include <QFile>
#include <nlohmann/json.hpp>

#include "logging/kq_log.h"

namespace device {
namespace {

using Json = nlohmann::json;
using Types = std::shared_ptr<const SupportDeviceTypes>;

constexpr const char* kTag = "SupportDevice";
constexpr const char* kAllTypeName = "all";

// A malformed catalogue: the message names the file and the entry.
struct CatalogueError {
  std::string message;
};

std::optional<std::string> readResource(std::string_view path) {
  QFile file(QStringLiteral(":/") + QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll().toStdString();
}

// The file's objects; an error unless it is a JSON array of objects.
Json readArrayOfObjects(const SupportDeviceManager::AssetReader& reader, const char* path) {
  const auto text = reader(path);
  if (!text) throw CatalogueError{std::string("cannot read ") + path};
  Json document = Json::parse(*text, nullptr, false);
  if (!document.is_array()) throw CatalogueError{std::string(path) + " is not a JSON array"};
  for (const Json& entry : document)
    if (!entry.is_object()) throw CatalogueError{std::string(path) + " holds an entry that is not an object"};
  return document;
}

std::optional<std::string> optionalText(const Json& entry, const char* name) {
  if (!entry.contains(name) || entry.at(name).is_null()) return std::nullopt;
  if (!entry.at(name).is_string()) throw CatalogueError{std::string("\"") + name + "\" is not a text"};
  return entry.at(name).get<std::string>();
}

std::optional<int64_t> optionalInteger(const Json& entry, const char* name) {
  if (!entry.contains(name) || entry.at(name).is_null()) return std::nullopt;
  if (!entry.at(name).is_number_integer()) throw CatalogueError{std::string("\"") + name + "\" is not an integer"};
  return entry.at(name).get<int64_t>();
}

std::optional<std::map<std::string, std::string>> optionalLocales(const Json& entry, const char* name) {
  if (!entry.contains(name) || entry.at(name).is_null()) return std::nullopt;
  const Json& locales = entry.at(name);
  if (!locales.is_object()) throw CatalogueError{std::string("\"") + name + "\" is not an object"};
  std::map<std::string, std::string> out;
  for (const auto& [language, text] : locales.items()) {
    if (!text.is_string()) throw CatalogueError{std::string("\"") + name + "\" holds a text that is not one"};
    out.emplace(language, text.get<std::string>());
  }
  return out;
}

SupportDeviceType readType(const Json& entry) {
  const auto key = optionalInteger(entry, "key");
  if (!key) throw CatalogueError{"a device type without \"key\""};
  return SupportDeviceType(*key, LocalizedText(optionalText(entry, "defaultName"), optionalLocales(entry, "locales")));
}

SupportDevice readModel(const Json& entry) {
  const auto icon = optionalInteger(entry, "iconData");
  if (!icon) throw CatalogueError{"a model without \"iconData\""};
  if (!entry.contains("modeType") || !entry.at("modeType").is_array())
    throw CatalogueError{"a model without a \"modeType\" list"};
  std::vector<std::string> codes;
  for (const Json& code : entry.at("modeType")) {
    if (!code.is_string()) throw CatalogueError{"\"modeType\" holds a code that is not a text"};
    codes.push_back(code.get<std::string>());
  }
  SupportDeviceFields fields;
  fields.typeKey = optionalInteger(entry, "type");
  fields.deviceType = optionalText(entry, "deviceType");
  fields.deviceModel = optionalText(entry, "deviceModel");
  fields.image = optionalText(entry, "image");
  fields.iconData = *icon;
  fields.supportModes = SupportMode::getModeTypes(codes);
  fields.name = LocalizedText(optionalText(entry, "defaultName"), optionalLocales(entry, "locales"));
  fields.desc = LocalizedText(optionalText(entry, "defaultDesc"), optionalLocales(entry, "descLocales"));
  return SupportDevice(std::move(fields));
}

SupportDeviceTypes loadCatalogue(const SupportDeviceManager::AssetReader& reader) {
  SupportDeviceTypes types;
  for (const Json& entry : readArrayOfObjects(reader, SupportDeviceManager::kTypeFile)) types.push_back(readType(entry));
  if (types.empty()) types.emplace_back(0, LocalizedText(std::string(kAllTypeName), std::nullopt));
  for (const Json& entry : readArrayOfObjects(reader, SupportDeviceManager::kDeviceFile)) {
    SupportDevice model = readModel(entry);
    for (SupportDeviceType& type : types) {
      if (model.typeKey() == type.key()) {
        type.supportDevices.push_back(std::move(model));
        break;
      }
    }
  }
  return types;
}

}  // namespace

SupportDeviceManager& SupportDeviceManager::getInstance() {
  static SupportDeviceManager manager(readResource);
  return manager;
}

SupportDeviceManager::SupportDeviceManager(AssetReader reader) : reader_(std::move(reader)) {}

core::Result<Types> SupportDeviceManager::getSupportDeviceType() {
  if (types_) return core::Result<Types>::success(types_);
  try {
    types_ = std::make_shared<const SupportDeviceTypes>(loadCatalogue(reader_));
  } catch (const CatalogueError& error) {
    KQLog::file("catalogue not loaded: " + error.message, kTag);
    return core::Result<Types>::failure("catalogue", error.message);
  }
  return core::Result<Types>::success(types_);
}

core::Result<std::optional<SupportDevice>> SupportDeviceManager::matchSupportDevice(
    const std::string& model, std::optional<SupportModeType> mode) {
  using Answer = core::Result<std::optional<SupportDevice>>;
  const auto loaded = getSupportDeviceType();
  if (!loaded) return Answer::failure(loaded.errorCode, loaded.errorMessage);
  std::vector<SupportDevice> candidates;
  for (const SupportDeviceType& type : **loaded.value) {
    for (const SupportDevice& device : type.supportDevices) {
      if (!mode) candidates.push_back(device);
      else if (device.supports(*mode)) candidates.push_back(device.copy(mode));
    }
  }
  if (candidates.size() == 1) return Answer::success(std::move(candidates.front()));
  for (SupportDevice& candidate : candidates)
    if (candidate.deviceModel() == model) return Answer::success(std::move(candidate));
  return Answer::success(std::nullopt);
}

}  // namespace device
