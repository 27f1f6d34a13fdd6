// Where a sender is reached on the LAN and the public shares it lists there.
#pragma once

#include <QUrl>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "page_share/page_share_json.h"
#include "page_share/page_share_session_records.h"
#include "page_share/page_share_time.h"

namespace page_share {

inline constexpr std::string_view kPageShareSignalPath = "/page-share/v1";

struct PageShareLanEndpoint {
  std::string senderInstanceId;  // the sender id: the fingerprint of its public key
  std::string serverPublicKey;   // the sender's encoded public key
  std::string host;              // IPv4 address or host name
  int64_t port = 0;

  // A sender id of at least 20 and a key of at least 80 characters, a host that is not
  // blank and a port 1..65535.
  bool isValid() const;
  // ws://host:port/page-share/v1
  QUrl signalUri() const;

  bool operator==(const PageShareLanEndpoint&) const = default;
};

// One public share in a sender's list.
struct PageSharePublicSummary {
  std::string senderInstanceId;  // "senderId"
  std::string sessionId;
  std::string title;
  std::optional<std::string> senderDisplayName;
  bool requiresPassword = false;
  PageSharePermissions permissions;
  int64_t layoutType = 0;
  int64_t page = 0;
  bool receiverAvailable = false;  // no receiver is connected yet
  PageShareTime createdAt{};
  PageShareLanEndpoint endpoint;  // never written

  static PageSharePublicSummary fromSession(PageShareLanEndpoint endpoint, std::optional<std::string> senderDisplayName,
                                            std::string senderInstanceId, const PageShareSession& session);
  // The keys in order, "senderDisplayName" only when present, "createdAt" in whole
  // milliseconds since the epoch.
  OrderedJson toJson() const;
  // An entry of a sender's list read at `endpoint`: none unless its "senderId" is the
  // endpoint's sender id and every field keeps its rule. A "createdAt" beyond ±8.64e15 ms
  // is refused.
  static std::optional<PageSharePublicSummary> fromJson(const Json& json, const PageShareLanEndpoint& endpoint);

  bool operator==(const PageSharePublicSummary&) const = default;
};

}  // namespace page_share
