// What a history entry says about itself: its status line, its star's tooltip and
// whether the star can be used, and the time of its last connection.
#pragma once

#include <QDateTime>
#include <QString>

#include "services/page_share_guest/page_share_guest_history_entry.h"

namespace pages {

// A password or private share remembered without a persistent access token: joined
// again through its invite code or the public list, never automatically.
bool lacksLongTermAuthorization(const services::PageShareGuestHistoryEntry& entry);

// `suppressed`: account auto-login holds automatic connection back.
QString historyStatusLine(const services::PageShareGuestHistoryEntry& entry, bool suppressed);
QString historyStarTooltip(const services::PageShareGuestHistoryEntry& entry, bool suppressed);
bool historyStarEnabled(const services::PageShareGuestHistoryEntry& entry, bool suppressed);

// "MM-dd HH:mm" in local time, without the year.
QString formatHistoryTime(const QDateTime& at);

}  // namespace pages
