/*
 * Checks LAN endpoints and carries share summaries between sessions and JSON. The sending side
 * builds a summary from a session and writes it out; the reading side turns an entry back into a
 * summary, or into nothing if a single check fails. The endpoint is not part of the JSON, so the
 * reader passes in the one it asked, and the entry's sender id must match it.
 */
#include "page_share/page_share_lan_records.h"

#include "page_share/page_share_receiver_records.h"
#include "page_share/page_share_text.h"

namespace page_share {

using namespace json_read;

namespace {

constexpr std::size_t kEndpointSenderIdMinLength = 20;
constexpr std::size_t kEndpointPublicKeyMinLength = 80;
constexpr std::size_t kSummaryIdMinLength = 20;

}  // namespace

bool PageShareLanEndpoint::isValid() const {
  return utf16Length(senderInstanceId) >= kEndpointSenderIdMinLength &&
         utf16Length(serverPublicKey) >= kEndpointPublicKeyMinLength && !trimWhiteSpace(host).empty() && port >= 1 &&
         port <= 65535;
}

QUrl PageShareLanEndpoint::signalUri() const {
  QUrl url;
  url.setScheme(QStringLiteral("ws"));
  url.setHost(QString::fromStdString(host));
  // The port is kept in 64 bits; the cast preserves any value `isValid` accepts, but that check is
  // the caller's to make, as nothing here repeats it.
  url.setPort(static_cast<int>(port));
  // A string_view promises no terminating zero, so the length is passed along with the pointer.
  url.setPath(QString::fromUtf8(kPageShareSignalPath.data(), static_cast<qsizetype>(kPageShareSignalPath.size())));
  return url;
}

PageSharePublicSummary PageSharePublicSummary::fromSession(PageShareLanEndpoint endpoint,
                                                           std::optional<std::string> senderDisplayName,
                                                           std::string senderInstanceId,
                                                           const PageShareSession& session) {
  PageSharePublicSummary summary;
  summary.senderInstanceId = std::move(senderInstanceId);
  summary.sessionId = session.sessionId;
  summary.title = session.title;
  summary.senderDisplayName = std::move(senderDisplayName);
  summary.requiresPassword = session.requiresPassword;
  summary.permissions = session.permissions;
  summary.layoutType = session.source.layoutType;
  summary.page = session.source.page;
  // A share has one receiver place: it counts as available until the session carries a receiver
  // id.
  summary.receiverAvailable = !session.receiverId.has_value();
  summary.createdAt = session.createdAt;
  summary.endpoint = std::move(endpoint);
  return summary;
}

OrderedJson PageSharePublicSummary::toJson() const {
  OrderedJson json = OrderedJson::object();
  json["senderId"] = senderInstanceId;
  json["sessionId"] = sessionId;
  json["title"] = title;
  // Without a name the key is left out, not written as null.
  if (senderDisplayName) json["senderDisplayName"] = *senderDisplayName;
  json["requiresPassword"] = requiresPassword;
  json["permissions"] = permissions.toJson();
  json["layoutType"] = layoutType;
  json["page"] = page;
  json["receiverAvailable"] = receiverAvailable;
  json["createdAt"] = pageShareTimeToEpochMs(createdAt);
  return json;
}

std::optional<PageSharePublicSummary> PageSharePublicSummary::fromJson(const Json& json,
                                                                       const PageShareLanEndpoint& endpoint) {
  const auto senderId = stringField(json, "senderId");
  const auto sessionId = stringField(json, "sessionId");
  const auto title = stringField(json, "title");
  const auto requiresPassword = boolField(json, "requiresPassword");
  const Json* permissions = objectField(json, "permissions");
  const auto layoutType = intField(json, "layoutType");
  const auto page = intField(json, "page");
  const auto receiverAvailable = boolField(json, "receiverAvailable");
  const auto createdAtMs = intField(json, "createdAt");
  // `ok` and the value are separate answers: a field that is not ok refuses the entry, while an ok
  // field without a value only leaves the name empty.
  const auto displayName = nullableStringField(json, "senderDisplayName");
  if (!senderId || !sessionId || !title || !requiresPassword || !permissions || !layoutType || !page ||
      !receiverAvailable || !createdAtMs || !displayName.ok) {
    return std::nullopt;
  }
  // The id must equal the endpoint's, so a sender cannot list a share under another sender's id.
  // Zero is allowed for both layout type and page.
  if (*senderId != endpoint.senderInstanceId || utf16Length(*senderId) < kSummaryIdMinLength ||
      utf16Length(*sessionId) < kSummaryIdMinLength || *layoutType < 0 || *page < 0) {
    return std::nullopt;
  }
  auto trimmedTitle = trimmedNonBlankWithin(*title, kPageShareTitleMaxLength);
  if (!trimmedTitle) return std::nullopt;
  std::optional<std::string> trimmedName;
  if (displayName.value) {
    // A name that is present but blank or too long refuses the whole entry; it is not treated as
    // missing.
    trimmedName = trimmedNonBlankWithin(*displayName.value, kPageShareDisplayNameMaxLength);
    if (!trimmedName) return std::nullopt;
  }
  const auto createdAt = pageShareTimeFromEpochMs(*createdAtMs);
  if (!createdAt) return std::nullopt;

  // Filled only after the last check, with the trimmed title and name in place of the texts
  // received.
  PageSharePublicSummary summary;
  summary.senderInstanceId = *senderId;
  summary.sessionId = *sessionId;
  summary.title = std::move(*trimmedTitle);
  summary.senderDisplayName = std::move(trimmedName);
  summary.requiresPassword = *requiresPassword;
  summary.permissions = PageSharePermissions::fromJson(*permissions);
  summary.layoutType = *layoutType;
  summary.page = *page;
  summary.receiverAvailable = *receiverAvailable;
  summary.createdAt = *createdAt;
  summary.endpoint = endpoint;
  return summary;
}

}  // namespace page_share
