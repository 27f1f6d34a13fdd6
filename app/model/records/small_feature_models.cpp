/*
 * Converts small device-feature records to JSON and to readable text. The SIM record is read and
 * written by loops over one table of key and member pairs, so both directions share the same keys
 * and order, and a new field needs one more table row.
 */
#include "model/records/small_feature_models.h"

#include <array>

#include "model/records/json_fields.h"
#include "model/records/value_text.h"

namespace model {

namespace {

using J = nlohmann::ordered_json;

// The SIM record's keys and fields, in order.
using SimField = std::optional<std::string> SimModel::*;
// The size is spelled out and must match the rows: a ninth row would not compile, while a missing
// one would leave a null key pointer for both loops to use.
constexpr std::array<std::pair<const char*, SimField>, 8> kSimKeys{{
    {"result", &SimModel::result},
    {"cmd", &SimModel::cmd},
    {"command", &SimModel::command},
    {"sim", &SimModel::sim},
    {"iccid", &SimModel::iccid},
    {"operator", &SimModel::operator_},
    {"signal", &SimModel::signal},
    {"auto", &SimModel::auto_},
}};

}  // namespace

QDateTime date2Only(const QDateTime& time) {
  // The shift to local time comes before the date is taken, so 20:00 UTC on 1 January at UTC+8
  // gives midnight of 2 January.
  return QDateTime(time.toLocalTime().date(), QTime(0, 0), Qt::LocalTime);
}

std::string CloudInfoModel::toString() const {
  return "did: " + did + ", isOpen: " + textOf(isOpen) + ", isExpiration: " + textOf(isExpiration) +
         ", expirationTime: " + textOf(expirationTime) + ", cycleDays: " + textOf(cycleDays) +
         ", diffDay: " + textOf(diffDay) + ", activation: " + textOf(activation) +
         ", isAovCloud: " + textOf(isAovCloud);
}

std::optional<SimModel> SimModel::fromJson(const nlohmann::json& json, std::string* error) {
  FieldReader read(json);
  SimModel model;
  for (const auto& [key, field] : kSimKeys) model.*field = read.optionalText(key);
  return finishRead(read, model, error);
}

J SimModel::toJson() const {
  J json;
  for (const auto& [key, field] : kSimKeys) json[key] = orNull<J>(this->*field);
  return json;
}

J VoiceModel::toJson() const {
  J json;
  json["name"] = name;
  json["url"] = url;
  return json;
}

std::string toString(MusicPlayAction) { return "MusicPlayAction.stop"; }

std::string toString(PackageStatus status) {
  constexpr std::array<const char*, 4> kNames{"notOpened", "opened", "expired", "underReview"};
  // The enum value is the index, so the names must stay in the enum's order; at() throws
  // std::out_of_range for a value past the fourth.
  return std::string("PackageStatus.") + kNames.at(static_cast<size_t>(status));
}

}  // namespace model
