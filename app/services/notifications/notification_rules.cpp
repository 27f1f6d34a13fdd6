#include "services/notifications/notification_rules.h"

#include <algorithm>

#include "model/providers/messages/message_detail.h"
#include "model/records/message_model.h"
#include "translations/tr.h"

namespace services {

int64_t normalizeNotificationInterval(int64_t seconds) {
  const auto* end = std::end(kAllowedNotificationIntervals);
  return seconds > 0 && std::find(std::begin(kAllowedNotificationIntervals), end, seconds) != end ? seconds : 0;
}

QDateTime notificationWindowStart(const QDateTime& now) {
  const QDateTime midnight = now.date().startOfDay(now.timeSpec());
  return std::max(midnight, now.addSecs(-7200));
}

std::optional<int64_t> messageNvrChannel(const model::MessageModel& message) {
  if (!message.data) return std::nullopt;
  return message.data->chn();
}

bool isNvrChannelMessage(const model::MessageModel& message) {
  const auto channel = messageNvrChannel(message);
  if (!channel || *channel < 0) return false;
  const auto detail = std::dynamic_pointer_cast<const model::MessageDetail>(message.data);
  return detail && detail->type && QString::fromStdString(*detail->type).toLower() == QLatin1String("nvr");
}

std::string notificationDeviceKey(const model::MessageModel& message) {
  const std::string id = QString::fromStdString(message.deviceId).trimmed().toStdString();
  if (id.empty() || !isNvrChannelMessage(message)) return id;
  return id + "_" + std::to_string(*messageNvrChannel(message));
}

bool SeenMessageKeys::remember(const std::string& key) {
  if (key.empty() || !keys_.insert(key).second) return false;
  order_.push_back(key);
  while (order_.size() > limit_) {
    keys_.erase(order_.front());
    order_.pop_front();
  }
  return true;
}

void SeenMessageKeys::clear() {
  keys_.clear();
  order_.clear();
}

QString notificationTitle(const model::MessageModel& message, const QString& appDisplayName) {
  const QString name = QString::fromStdString(message.deviceName.value_or("")).trimmed();
  if (!name.isEmpty()) return name;
  const QString id = QString::fromStdString(message.deviceId).trimmed();
  if (!id.isEmpty()) return id;
  if (!appDisplayName.trimmed().isEmpty()) return appDisplayName.trimmed();
  return shell::trKey("通知");
}

QString notificationBody(const model::MessageModel& message) {
  QString type = QString::fromStdString(message.typeName()).trimmed();
  if (type.isEmpty()) type = shell::trKey("通知");
  return type + QStringLiteral("  ") + message.dateTime.toString(QStringLiteral("HH:mm:ss"));
}

QString escapedForNotification(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    if (c == QLatin1Char('&'))
      out += QStringLiteral("&amp;");
    else if (c == QLatin1Char('<'))
      out += QStringLiteral("&lt;");
    else if (c == QLatin1Char('>'))
      out += QStringLiteral("&gt;");
    else
      out += c;
  }
  return out;
}

}  // namespace services
