/*
 * Turns an entry's flags into its texts by testing them in a fixed order, where the first match
 * wins.
 */
#include "pages/page_share_guest/history/page_share_guest_history_texts.h"

#include "translations/tr.h"

namespace pages {

using services::PageShareGuestHistoryEntry;

bool lacksLongTermAuthorization(const PageShareGuestHistoryEntry& entry) {
  return (entry.requiresPassword || entry.isPrivate) && !entry.persistentAccessToken;
}

// Automatic connection is tested before the missing authorization, so the time of the last
// connection appears only for an entry that has neither state.
QString historyStatusLine(const PageShareGuestHistoryEntry& entry, bool suppressed) {
  if (entry.autoConnect && suppressed) return shell::trKey("自动连接已暂停");
  if (entry.autoConnect) return shell::trKey("自动连接");
  if (lacksLongTermAuthorization(entry)) return shell::trKey("需发送端长期认证");
  return formatHistoryTime(QDateTime::fromMSecsSinceEpoch(entry.lastConnectedAtMs));
}

// The two reasons for a disabled star come first and must match the conditions in
// historyStarEnabled, so that a disabled star explains itself.
QString historyStarTooltip(const PageShareGuestHistoryEntry& entry, bool suppressed) {
  if (suppressed) return shell::trKey("账号自动登录开启，分享自动连接暂不启用");
  if (lacksLongTermAuthorization(entry)) return shell::trKey("需发送端开启长期认证并重新连接");
  if (entry.autoConnect) return shell::trKey("取消自动连接");
  return shell::trKey("设为自动连接");
}

bool historyStarEnabled(const PageShareGuestHistoryEntry& entry, bool suppressed) {
  return !suppressed && !lacksLongTermAuthorization(entry);
}

QString formatHistoryTime(const QDateTime& at) {
  return at.toLocalTime().toString(QStringLiteral("MM-dd HH:mm"));
}

}  // namespace pages
