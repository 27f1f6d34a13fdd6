#include "page_share/page_share_session_records.h"

#include "page_share/page_share_security.h"
#include "page_share/page_share_text.h"

namespace page_share {

using namespace json_read;

PageShareSession PageShareSession::copyWith(const Changes& changes) const {
  PageShareSession next = *this;
  if (changes.title) next.title = *changes.title;
  if (changes.isPublic) next.isPublic = *changes.isPublic;
  if (changes.requiresPassword) next.requiresPassword = *changes.requiresPassword;
  if (changes.permissions) next.permissions = *changes.permissions;
  if (changes.allowPersistentAuthorization) next.allowPersistentAuthorization = *changes.allowPersistentAuthorization;
  if (changes.status) next.status = *changes.status;
  if (changes.sceneTextureId) next.sceneTextureId = *changes.sceneTextureId;
  next.receiverId = changes.receiverId.applyTo(receiverId);
  next.receiverName = changes.receiverName.applyTo(receiverName);
  if (changes.pendingReceiverCount) next.pendingReceiverCount = *changes.pendingReceiverCount;
  next.stopReason = changes.stopReason.applyTo(stopReason);
  next.errorMessage = changes.errorMessage.applyTo(errorMessage);
  return next;
}

OrderedJson PageShareSession::toJson() const {
  OrderedJson json = OrderedJson::object();
  json["sessionId"] = sessionId;
  json["title"] = title;
  json["source"] = source.toJson();
  json["isPublic"] = isPublic;
  json["requiresPassword"] = requiresPassword;
  json["permissions"] = permissions.toJson();
  json["allowPersistentAuthorization"] = allowPersistentAuthorization;
  json["quality"] = quality.toJson();
  json["createdAt"] = formatPageShareTime(createdAt);
  json["status"] = std::string(pageShareEnumName(status));
  json["sceneTextureId"] = sceneTextureId;
  json["receiverLimit"] = receiverLimit;
  json["receiverId"] = nullableText(receiverId);
  json["receiverName"] = nullableText(receiverName);
  json["pendingReceiverCount"] = pendingReceiverCount;
  json["stopReason"] = stopReason ? OrderedJson(std::string(pageShareEnumName(*stopReason))) : OrderedJson();
  json["errorMessage"] = nullableText(errorMessage);
  return json;
}

std::optional<PageShareSession> PageShareSession::fromJson(const Json& json) {
  const auto sessionId = stringField(json, "sessionId");
  const auto title = stringField(json, "title");
  const Json* sourceJson = objectField(json, "source");
  const Json* permissionsJson = objectField(json, "permissions");
  const Json* qualityJson = objectField(json, "quality");
  const auto isPublic = boolField(json, "isPublic");
  const auto requiresPassword = boolField(json, "requiresPassword");
  const auto createdAtText = stringField(json, "createdAt");
  const auto statusText = stringField(json, "status");
  const auto sceneTextureId = intField(json, "sceneTextureId");
  const auto receiverLimit = intField(json, "receiverLimit");
  const auto pendingReceiverCount = intField(json, "pendingReceiverCount");
  const auto receiverId = nullableStringField(json, "receiverId");
  const auto receiverName = nullableStringField(json, "receiverName");
  const auto errorMessage = nullableStringField(json, "errorMessage");
  const auto stopReasonText = nullableStringField(json, "stopReason");
  if (!sessionId || !title || !sourceJson || !permissionsJson || !qualityJson || !isPublic || !requiresPassword ||
      !createdAtText || !statusText || !sceneTextureId || !receiverLimit || !pendingReceiverCount || !receiverId.ok ||
      !receiverName.ok || !errorMessage.ok || !stopReasonText.ok) {
    return std::nullopt;
  }
  std::optional<PageShareStopReason> stopReason;
  if (stopReasonText.value) {
    stopReason = pageShareEnumFromName<PageShareStopReason>(*stopReasonText.value);
    if (!stopReason) return std::nullopt;
  }
  const auto source = PageShareSource::fromJson(*sourceJson);
  const auto quality = PageShareQualityProfile::fromJson(*qualityJson);
  const auto createdAt = parsePageShareTime(*createdAtText);
  const auto status = pageShareEnumFromName<PageShareSessionStatus>(*statusText);
  if (!source || !quality || !createdAt || !status) return std::nullopt;

  PageShareSession session;
  session.sessionId = *sessionId;
  session.title = *title;
  session.source = *source;
  session.isPublic = *isPublic;
  session.requiresPassword = *requiresPassword;
  session.permissions = PageSharePermissions::fromJson(*permissionsJson);
  session.allowPersistentAuthorization = isExactlyTrue(json, "allowPersistentAuthorization");
  session.quality = *quality;
  session.createdAt = *createdAt;
  session.status = *status;
  session.sceneTextureId = *sceneTextureId;
  session.receiverLimit = *receiverLimit;
  session.receiverId = receiverId.value;
  session.receiverName = receiverName.value;
  session.pendingReceiverCount = *pendingReceiverCount;
  session.stopReason = stopReason;
  session.errorMessage = errorMessage.value;
  return session;
}

OrderedJson PageShareCreateOptions::toJson() const {
  OrderedJson json = OrderedJson::object();
  json["title"] = title;
  json["isPublic"] = isPublic;
  json["requiresPassword"] = requiresPassword;
  json["permissions"] = permissions.toJson();
  json["allowPersistentAuthorization"] = allowPersistentAuthorization;
  if (requiresPassword) json["password"] = nullableText(password);
  return json;
}

std::optional<PageShareCreateOptions> PageShareCreateOptions::fromJson(const Json& json) {
  const auto title = stringField(json, "title");
  const auto isPublic = boolField(json, "isPublic");
  const auto requiresPassword = boolField(json, "requiresPassword");
  const Json* permissions = objectField(json, "permissions");
  if (!title || !isPublic || !requiresPassword || !permissions) return std::nullopt;
  std::string trimmedTitle = trimWhiteSpace(*title);
  const std::size_t titleLength = utf16Length(trimmedTitle);
  if (titleLength < 1 || titleLength > kPageShareTitleMaxLength) return std::nullopt;
  std::optional<std::string> password;
  if (*requiresPassword) {
    password = stringField(json, "password");
    if (!isValidPageSharePassword(password)) return std::nullopt;
  }
  return PageShareCreateOptions{std::move(trimmedTitle), *isPublic, *requiresPassword,
                                PageSharePermissions::fromJson(*permissions), std::move(password),
                                isExactlyTrue(json, "allowPersistentAuthorization")};
}

}  // namespace page_share
