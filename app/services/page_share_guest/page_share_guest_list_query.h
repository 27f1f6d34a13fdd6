// One public-list query of a sender over its own short-lived signalling connection:
// WebSocket within 6 s, the plain hello/helloAck handshake within 6 s, the sealed
// "list" and its answer, the first message after it, within 5 s. The connection is
// closed with 1000 "public list completed" at the end, or 1002 "page share handshake
// failed" when the handshake did not complete.
#pragma once

#include <QCoroTask>
#include <chrono>
#include <vector>

#include "core/result.h"
#include "page_share/page_share_lan_records.h"
#include "services/page_share_guest/page_share_guest_limits.h"

namespace services {

inline constexpr std::chrono::milliseconds kPageShareGuestFirstMessageLimit{5000};

using PageShareGuestPublicListAnswer = core::Result<std::vector<page_share::PageSharePublicSummary>>;

// The sender's public shares (possibly none), or the failure of the query.
QCoro::Task<PageShareGuestPublicListAnswer> queryPageShareGuestPublicList(page_share::PageShareLanEndpoint endpoint);

}  // namespace services
