// The nine legacy AI detection rules. Each is read from the device's rule object
// (`fromJson`), edited through its reactive fields, and written back as compact JSON
// (`toJsonString`). What each class reads, its defaults and its key orders are one
// table per class (ai_detect_model.cpp); AIRuleModel reads and writes by the table.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/view_model/ai_area_codec.h"
#include "model/view_model/ai_detect_model_base.h"

namespace model {

template <typename Model>
struct RuleTable;

// A rule with an area: the area map in drawing space as the page edits it.
class AIAreaDetectModel : public AIDetectModel {
 public:
  OrderedJson areaMap = OrderedJson::object();

  // Replaces the area map with what was read from the device.
  void setAreas(AreaRead read);
  const std::vector<AreaOrigin>& areaOrigins() const { return origins_; }

 private:
  std::vector<AreaOrigin> origins_;
};

// fromJson, toJsonString and toString of a rule class by its table (Model::table()).
template <typename Model, typename Base = AIAreaDetectModel>
class AIRuleModel : public Base {
 public:
  static core::Result<std::shared_ptr<Model>> fromJson(const Json& json);
  core::Result<std::string> toJsonString() const override;
  std::string toString() const override;
};

class AreaIntrusionModel : public AIRuleModel<AreaIntrusionModel> {
 public:
  core::Rx<int64_t> object{1};  // bit set: 1 person, 2 vehicle, 4 pet
  static const RuleTable<AreaIntrusionModel>& table();
};

class PersonStayModel : public AIRuleModel<PersonStayModel> {
 public:
  core::Rx<int64_t> staytime{30};
  static const RuleTable<PersonStayModel>& table();
};

class IllegalParkingModel : public AIRuleModel<IllegalParkingModel> {
 public:
  core::Rx<int64_t> staytime{30};
  static const RuleTable<IllegalParkingModel>& table();
};

class OffPostMonitorModel : public AIRuleModel<OffPostMonitorModel> {
 public:
  core::Rx<int64_t> sumperson{1};
  core::Rx<int64_t> leavetime{100};
  static const RuleTable<OffPostMonitorModel>& table();
};

class CarRetrogradeModel : public AIRuleModel<CarRetrogradeModel> {
 public:
  static const RuleTable<CarRetrogradeModel>& table();
};

class CrossBorderModel : public AIRuleModel<CrossBorderModel> {
 public:
  core::Rx<int64_t> object{1};
  Json crosslineArr;  // the device's line list exactly as last read; never written back
  static const RuleTable<CrossBorderModel>& table();
};

class PackageDetectModel : public AIRuleModel<PackageDetectModel> {
 public:
  core::Rx<int64_t> appearEnable{0};
  core::Rx<int64_t> appearLightLed{0};
  core::Rx<int64_t> disappearEnable{0};
  core::Rx<int64_t> disappearLightLed{0};
  core::Rx<int64_t> stayEnable{0};
  core::Rx<int64_t> stayLightLed{0};
  core::Rx<int64_t> stayTime{3600};
  static const RuleTable<PackageDetectModel>& table();
};

class FireSmokeDetectModel : public AIRuleModel<FireSmokeDetectModel, AIDetectModel> {
 public:
  core::Rx<int64_t> fireEnable{0};
  core::Rx<int64_t> fireLightLed{0};
  core::Rx<int64_t> smokeEnable{1};
  core::Rx<int64_t> smokeLightLed{0};
  core::Rx<int64_t> firePlace{0};
  static const RuleTable<FireSmokeDetectModel>& table();
};

class ElectricBicycleDetectModel : public AIRuleModel<ElectricBicycleDetectModel, AIDetectModel> {
 public:
  core::Rx<std::optional<int64_t>> vehicleType;  // empty when the device reports none
  static const RuleTable<ElectricBicycleDetectModel>& table();
};

}  // namespace model
