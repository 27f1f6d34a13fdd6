#include "services/notifications/freedesktop_notifier.h"

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QVariantMap>
#include <memory>

#include "services/notifications/notification_rules.h"

namespace services {

namespace freedesktop_notifier {

constexpr int kCallTimeoutMs = 5000;

QDBusMessage callOf(const char* method) {
  return QDBusMessage::createMethodCall(QString::fromLatin1(FreedesktopNotifier::kService),
                                        QString::fromLatin1(FreedesktopNotifier::kPath),
                                        QString::fromLatin1(FreedesktopNotifier::kService), QString::fromLatin1(method));
}

// Sends `message` and completes with its reply (an error reply when none came).
QCoro::Task<QDBusMessage> callAsync(QDBusMessage message) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) co_return message.createErrorReply(QDBusError::Disconnected, QStringLiteral("no session bus"));
  auto watcher = std::make_unique<QDBusPendingCallWatcher>(bus.asyncCall(message, kCallTimeoutMs));
  if (!watcher->isFinished()) co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished);
  co_return watcher->reply();
}

}  // namespace freedesktop_notifier

using namespace freedesktop_notifier;

FreedesktopNotifier::FreedesktopNotifier() = default;

FreedesktopNotifier::~FreedesktopNotifier() {
  if (!connected_) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.disconnect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint, QString)));
  bus.disconnect(kService, kPath, kService, QStringLiteral("NotificationClosed"), this,
                 SLOT(notificationClosed(uint, uint)));
}

QCoro::Task<core::Result<>> FreedesktopNotifier::setUp(Identity identity) {
  auto asked = callAsync(callOf("GetServerInformation"));  // made before the await (GCC 12)
  const QDBusMessage reply = co_await std::move(asked);
  if (reply.type() != QDBusMessage::ReplyMessage)
    co_return core::Result<>::failure("no_notification_server", reply.errorMessage().toStdString());
  identity_ = std::move(identity);
  auto capabilities = callAsync(callOf("GetCapabilities"));
  const QDBusMessage offered = co_await std::move(capabilities);
  bodyMarkup_ = offered.type() == QDBusMessage::ReplyMessage && !offered.arguments().isEmpty() &&
                offered.arguments().constFirst().toStringList().contains(QStringLiteral("body-markup"));
  if (!connected_) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    connected_ = bus.connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this,
                             SLOT(actionInvoked(uint, QString))) &&
                 bus.connect(kService, kPath, kService, QStringLiteral("NotificationClosed"), this,
                             SLOT(notificationClosed(uint, uint)));
    if (!connected_) co_return core::Result<>::failure("no_signals", "cannot follow the notification server's signals");
  }
  co_return core::Result<>::success();
}

QCoro::Task<core::Result<uint32_t>> FreedesktopNotifier::show(const std::string& key, const QString& title,
                                                             const QString& body, const QString& clickLabel,
                                                             std::optional<Action> button) {
  QDBusMessage call = callOf("Notify");
  QVariantMap hints;
  if (!identity_.desktopEntry.isEmpty()) hints.insert(QStringLiteral("desktop-entry"), identity_.desktopEntry);
  QStringList actions{QStringLiteral("default"), clickLabel};
  if (button) actions << button->id << button->label;
  call << identity_.displayName << uint(0) << QString() << title << (bodyMarkup_ ? escapedForNotification(body) : body)
       << actions << hints << int(-1);
  auto sent = callAsync(call);
  const QDBusMessage reply = co_await std::move(sent);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
    co_return core::Result<uint32_t>::failure("notify_failed", reply.errorMessage().toStdString());
  const uint32_t id = reply.arguments().constFirst().toUInt();
  keys_[id] = key;
  co_return core::Result<uint32_t>::success(id);
}

void FreedesktopNotifier::unregister(const std::string& key) {
  for (auto it = keys_.begin(); it != keys_.end();) {
    if (it->second == key)
      it = keys_.erase(it);
    else
      ++it;
  }
}

void FreedesktopNotifier::actionInvoked(uint id, const QString& action) {
  const auto found = keys_.find(id);
  if (found == keys_.end()) return;
  const std::string key = found->second;
  keys_.erase(found);
  if (action == QLatin1String("default")) {
    if (onClicked) onClicked(key);
  } else if (onAction) {
    onAction(key, action);
  }
}

void FreedesktopNotifier::notificationClosed(uint id, uint) {
  const auto found = keys_.find(id);
  if (found == keys_.end()) return;
  const std::string key = found->second;
  keys_.erase(found);
  if (onClosed) onClosed(key);
}

}  // namespace services
