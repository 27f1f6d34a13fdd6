// Small records of single device features: baby-care detection settings and state, the
// pet feeder and robot dog, the cloud and AOV cloud service states, the SIM information
// of dual-SIM devices, broadcast voices of AI detection, the music player action, and
// the text form of the paid service package states.
#pragma once

#include <QDateTime>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/rx.h"
#include "stores/package_status.h"

namespace model {

// The settings of one baby-care detection (noise or cry); each value absent at first.
struct SettingsItemModel {
  core::Rx<std::optional<bool>> switchFlag;
  core::Rx<std::optional<int64_t>> sensitivity;
  core::Rx<std::optional<int64_t>> interval;
};

struct BabyCareModel {
  std::optional<QDateTime> startTime;
};

// The pet-feeder element types; they carry no fields here and no instance is made.
struct PetModel {};
struct PetFeederEvent {};
struct Schedule {};
struct FeederBarChartModel {};
struct DeviceStatusInfo {};

struct PetFeederRxModel {
  core::Rx<std::optional<std::string>> chartModelShowPetId;
  core::RxList<std::shared_ptr<PetModel>> petList;
  core::Rx<int64_t> cardType{0};
};

struct RobotDogRxModel {};

// Local midnight of the value's year, month and day.
QDateTime date2Only(const QDateTime& time);

class CloudInfoModel {
 public:
  explicit CloudInfoModel(std::string did) : did(std::move(did)) {}
  virtual ~CloudInfoModel() = default;

  std::string did;
  std::optional<bool> isOpen;
  std::optional<bool> isExpiration;
  std::optional<std::string> expirationTime;  // begins with year-month-day
  std::optional<int64_t> diffDay;
  std::optional<std::string> cycleDays;
  std::optional<int64_t> activation;
  std::optional<bool> isAovCloud;
  std::optional<bool> isUniteCloud;
  std::optional<bool> isSmallModelCloud;
  std::optional<bool> isUnitCloudAI100;

  // "did: …, isOpen: …, isExpiration: …, expirationTime: …, cycleDays: …, diffDay: …,
  // activation: …, isAovCloud: …", none as null.
  std::string toString() const;
};

// The AOV cloud service, filled the same way.
class AovInfoModel final : public CloudInfoModel {
 public:
  using CloudInfoModel::CloudInfoModel;
};

class SimModel {
 public:
  std::optional<std::string> result, cmd, command, sim, iccid, operator_, signal, auto_;

  // Eight keys, each a text or null; none for another type.
  static std::optional<SimModel> fromJson(const nlohmann::json& json, std::string* error = nullptr);
  // The eight keys in order, null included.
  nlohmann::ordered_json toJson() const;
  std::string toString() const { return toJson().dump(); }
  bool operator==(const SimModel&) const = default;
};

class VoiceModel {
 public:
  nlohmann::ordered_json url;
  nlohmann::ordered_json name;
  std::optional<std::string> saveTime;

  // "name" then "url"; the save time is not written.
  nlohmann::ordered_json toJson() const;
  std::string toString() const { return toJson().dump(); }
};

enum class MusicPlayAction { stop };
std::string toString(MusicPlayAction action);

using stores::PackageStatus;
// "PackageStatus." and the member name.
std::string toString(PackageStatus status);

}  // namespace model
