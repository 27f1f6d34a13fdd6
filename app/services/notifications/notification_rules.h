// The rules of the desktop notifications that need no server: which messages a poll
// looks at (today, at most two hours back), the device key and NVR channel of a
// message, the allowed per-device intervals, the remembered message keys, and the
// notification's title and body.
#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace model {
class MessageModel;
}

namespace services {

inline constexpr int64_t kAllowedNotificationIntervals[] = {30, 60, 180, 300, 600, 1800};

// A positive allowed interval stays; anything else is 0 (no limit).
int64_t normalizeNotificationInterval(int64_t seconds);

// The later of today's midnight and two hours before `now`.
QDateTime notificationWindowStart(const QDateTime& now);

// The message's NVR channel: its raw data's channel, none when absent or unreadable.
std::optional<int64_t> messageNvrChannel(const model::MessageModel& message);
// A channel that is not negative, on a message whose raw "type" is "nvr" (any case).
bool isNvrChannelMessage(const model::MessageModel& message);
// The trimmed device id; for an NVR channel message that id, "_" and the channel.
std::string notificationDeviceKey(const model::MessageModel& message);

// The keys of messages already handled: at most `limit`, the oldest going first.
class SeenMessageKeys {
 public:
  explicit SeenMessageKeys(size_t limit = 500) : limit_(limit) {}
  // False for an empty key or one already remembered.
  bool remember(const std::string& key);
  bool contains(const std::string& key) const { return keys_.count(key) > 0; }
  size_t size() const { return keys_.size(); }
  void clear();

 private:
  size_t limit_;
  std::set<std::string> keys_;
  std::deque<std::string> order_;
};

// The title: the device name, else the device id, else the app's display name (when
// the app name is known), else "通知" translated.
QString notificationTitle(const model::MessageModel& message, const QString& appDisplayName);
// The type name (else "通知"), two blanks and the message's time as HH:mm:ss.
QString notificationBody(const model::MessageModel& message);
// A body for a server that reads markup in it: "&", "<" and ">" written as entities,
// so a device or type name stays text.
QString escapedForNotification(const QString& text);

}  // namespace services
