// The AI agent record of a device in the user's account: the role it plays and the
// voice timbre it speaks with. JSON keys are upper camel case. Fields are set by
// fromJson only and read through the getters.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace model {

class CurrentAiRole {
 public:
  // "ID", "Title", "RoleDesc", "Content", "AvatarUrl" texts or null, "Status" a number
  // or null; none for another type.
  static std::optional<CurrentAiRole> fromJson(const nlohmann::json& json, std::string* error = nullptr);
  // All six keys, none as null.
  nlohmann::ordered_json toJson() const;

  const std::optional<std::string>& id() const { return _id; }
  const std::optional<std::string>& title() const { return _title; }
  const std::optional<std::string>& roleDesc() const { return _roleDesc; }
  const std::optional<std::string>& content() const { return _content; }
  const std::optional<std::string>& avatarUrl() const { return _avatarUrl; }
  // Integer or real as delivered.
  const std::optional<nlohmann::json>& status() const { return _status; }
  bool operator==(const CurrentAiRole&) const = default;

 private:
  std::optional<std::string> _id, _title, _roleDesc, _content, _avatarUrl;
  std::optional<nlohmann::json> _status;
};

class CurrentTimbre {
 public:
  // "ID", "TimbreDesc", "TimbreName" texts or null.
  static std::optional<CurrentTimbre> fromJson(const nlohmann::json& json, std::string* error = nullptr);
  nlohmann::ordered_json toJson() const;

  const std::optional<std::string>& id() const { return _id; }
  const std::optional<std::string>& timbreDesc() const { return _timbreDesc; }
  const std::optional<std::string>& timbreName() const { return _timbreName; }
  bool operator==(const CurrentTimbre&) const = default;

 private:
  std::optional<std::string> _id, _timbreDesc, _timbreName;
};

class AiAgentModel {
 public:
  // "DeviceID" a text or null; "CurrentAiRole" and "CurrentTimbre" objects or null.
  static std::optional<AiAgentModel> fromJson(const nlohmann::json& json, std::string* error = nullptr);
  // The stored JSON text of a record; none when it does not read.
  static std::optional<AiAgentModel> fromJsonText(const std::string& text);
  // "DeviceID" always, then the role and the timbre when present.
  nlohmann::ordered_json toJson() const;

  const std::optional<std::string>& deviceID() const { return _deviceID; }
  const std::optional<CurrentAiRole>& currentAiRole() const { return _currentAiRole; }
  const std::optional<CurrentTimbre>& currentTimbre() const { return _currentTimbre; }
  bool operator==(const AiAgentModel&) const = default;

 private:
  std::optional<std::string> _deviceID;
  std::optional<CurrentAiRole> _currentAiRole;
  std::optional<CurrentTimbre> _currentTimbre;
};

}  // namespace model
