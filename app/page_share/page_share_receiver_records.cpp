#include "page_share/page_share_receiver_records.h"

#include <set>

#include "page_share/page_share_text.h"

namespace page_share {

using namespace json_read;

namespace {

constexpr std::size_t kReceiverIdMinLength = 20;
constexpr std::size_t kReceiverIdMaxLength = 128;

}  // namespace

std::string PageShareDeviceTarget::targetId() const {
  return std::to_string(cellIndex) + ":" + deviceId + ":" + std::to_string(channel);
}

std::string PageShareDeviceTarget::audioControlKey() const {
  return isNvr ? deviceId + ":" + std::to_string(channel) : deviceId;
}

OrderedJson PageShareDeviceTarget::toJson() const {
  OrderedJson json = OrderedJson::object();
  json["targetId"] = targetId();
  json["cellIndex"] = cellIndex;
  json["deviceId"] = deviceId;
  json["title"] = title;
  json["channel"] = channel;
  json["isNvr"] = isNvr;
  return json;
}

std::optional<PageShareDeviceTarget> PageShareDeviceTarget::fromJson(const Json& json) {
  const auto targetId = stringField(json, "targetId");
  const auto cellIndex = intField(json, "cellIndex");
  const auto deviceId = stringField(json, "deviceId");
  const auto title = stringField(json, "title");
  const auto channel = intField(json, "channel");
  const auto isNvr = boolField(json, "isNvr");
  if (!targetId || !cellIndex || !deviceId || !title || !channel || !isNvr) return std::nullopt;
  if (*cellIndex < 0 || *cellIndex > kPageShareMaxCellIndex || *channel < 0 || *channel > kPageShareMaxChannel) {
    return std::nullopt;
  }
  const std::size_t deviceIdLength = utf16Length(*deviceId);
  if (deviceIdLength < 1 || deviceIdLength > kPageShareDeviceTextMaxLength) return std::nullopt;
  auto trimmedTitle = trimmedNonBlankWithin(*title, kPageShareDeviceTextMaxLength);
  if (!trimmedTitle) return std::nullopt;
  PageShareDeviceTarget target{*cellIndex, *deviceId, std::move(*trimmedTitle), *channel, *isNvr, -1};
  if (target.targetId() != *targetId) return std::nullopt;
  return target;
}

PageShareCheck PageShareReceiverIdentity::validate() const {
  if (!isTokenOfLength(receiverId, kReceiverIdMinLength, kReceiverIdMaxLength) ||
      !isTokenOfLength(clientInstanceId, kReceiverIdMinLength, kReceiverIdMaxLength)) {
    return PageShareCheck::failure(PageShareError::argument("invalid page share receiver identity"));
  }
  const std::size_t nameLength = utf16Length(trimWhiteSpace(displayName));
  if (nameLength < 1 || nameLength > kPageShareDisplayNameMaxLength) {
    return PageShareCheck::failure(
        PageShareError::argument("invalid receiver display name", "displayName", displayName));
  }
  return PageShareCheck::success();
}

OrderedJson PageShareReceiverIdentity::toJson() const {
  OrderedJson json = OrderedJson::object();
  json["receiverId"] = receiverId;
  json["clientInstanceId"] = clientInstanceId;
  json["displayName"] = displayName;
  return json;
}

std::optional<PageShareReceiverIdentity> PageShareReceiverIdentity::fromJson(const Json& json) {
  const auto receiverId = stringField(json, "receiverId");
  const auto clientInstanceId = stringField(json, "clientInstanceId");
  const auto displayName = stringField(json, "displayName");
  if (!receiverId || !clientInstanceId || !displayName) return std::nullopt;
  PageShareReceiverIdentity identity{*receiverId, *clientInstanceId, trimWhiteSpace(*displayName)};
  if (!identity.validate()) return std::nullopt;
  return identity;
}

OrderedJson PageShareJoinResult::toJson() const {
  OrderedJson json = OrderedJson::object();
  json["status"] = std::string(pageShareEnumName(status));
  if (sessionId) json["sessionId"] = *sessionId;
  if (permissions) json["permissions"] = permissions->toJson();
  if (accessToken) json["accessToken"] = *accessToken;
  if (persistentAccessToken) json["persistentAccessToken"] = *persistentAccessToken;
  if (title) json["title"] = *title;
  if (senderDisplayName) json["senderDisplayName"] = *senderDisplayName;
  if (requiresPassword) json["requiresPassword"] = *requiresPassword;
  if (isPublic) json["isPublic"] = *isPublic;
  if (allowPersistentAuthorization) json["allowPersistentAuthorization"] = *allowPersistentAuthorization;
  if (layoutType) json["layoutType"] = *layoutType;
  OrderedJson targets = OrderedJson::array();
  for (const PageShareDeviceTarget& target : deviceTargets) targets.push_back(target.toJson());
  json["deviceTargets"] = std::move(targets);
  return json;
}

std::optional<PageShareJoinResult> PageShareJoinResult::fromJson(const Json& json) {
  const auto statusText = stringField(json, "status");
  const auto status = statusText ? pageShareEnumFromName<PageShareJoinStatus>(*statusText) : std::nullopt;
  if (!status) return std::nullopt;
  PageShareJoinResult result;
  result.status = *status;
  result.sessionId = stringField(json, "sessionId");
  if (const Json* permissions = objectField(json, "permissions")) {
    result.permissions = PageSharePermissions::fromJson(*permissions);
  }
  result.accessToken = stringField(json, "accessToken");
  result.persistentAccessToken = stringField(json, "persistentAccessToken");
  result.title = stringField(json, "title");
  if (const auto name = stringField(json, "senderDisplayName")) result.senderDisplayName = trimmedNonBlankWithin(*name, kPageShareDisplayNameMaxLength);
  result.requiresPassword = boolField(json, "requiresPassword");
  result.isPublic = boolField(json, "isPublic");
  result.allowPersistentAuthorization = boolField(json, "allowPersistentAuthorization");
  result.layoutType = intField(json, "layoutType");
  const Json* targets = core::json::member(json, "deviceTargets");
  if (targets && targets->is_array() && targets->size() <= kPageShareMaxDeviceTargets) {
    std::set<std::string> seen;
    for (const Json& entry : *targets) {
      if (!entry.is_object()) continue;
      auto target = PageShareDeviceTarget::fromJson(entry);
      if (!target || !seen.insert(target->targetId()).second) continue;
      result.deviceTargets.push_back(std::move(*target));
    }
  }
  return result;
}

}  // namespace page_share
