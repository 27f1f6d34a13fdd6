#include "dbus_stand_ins.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QTest>

namespace services::testing {

namespace {

constexpr const char* kNotifications = "org.freedesktop.Notifications";
constexpr const char* kNotificationsPath = "/org/freedesktop/Notifications";
constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kItem = "org.kde.StatusNotifierItem";
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenu = "com.canonical.dbusmenu";

// A call answered while the event loop runs (the other side may live in this thread).
QDBusMessage callAndWait(const QDBusMessage& call) {
  // The call times out after 5000 ms and the wait after 6000, so a service that stays silent
  // yields an error reply before the wait gives up.
  QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call, 5000);
  QDBusPendingCallWatcher watcher(pending);
  (void)QTest::qWaitFor([&] { return watcher.isFinished(); }, 6000);
  return watcher.reply();
}

// A node of the menu tree, copied out of the reply so that it can be walked freely.
struct LayoutItem {
  int id = 0;
  QVariantMap properties;
  std::vector<LayoutItem> children;
};

// The argument is a stream and must be read in the order of the menu protocol: id, properties,
// then an array of children. Each child is a variant wrapping the same structure, hence the
// recursion.
LayoutItem readLayout(const QDBusArgument& argument) {
  LayoutItem item;
  argument.beginStructure();
  argument >> item.id >> item.properties;
  argument.beginArray();
  while (!argument.atEnd()) {
    QDBusVariant child;
    argument >> child;
    item.children.push_back(readLayout(child.variant().value<QDBusArgument>()));
  }
  argument.endArray();
  argument.endStructure();
  return item;
}

}  // namespace

NotificationServerStandIn::NotificationServerStandIn() {
  // Answers from a thread of its own, so that a test may wait without running events.
  thread_.start();
  // An object can be moved only from the thread it lives in, so this happens here and the
  // registration follows on the new thread.
  moveToThread(&thread_);
  QMetaObject::invokeMethod(
      this,
      [this] {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // The object is exported before the name is taken, so a client that sees the name finds
        // something behind it. The blocking call below makes registered_ final when the
        // constructor returns.
        registered_ = bus.isConnected() &&
                      bus.registerObject(kNotificationsPath, this,
                                         QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
                      bus.registerService(kNotifications);
      },
      Qt::BlockingQueuedConnection);
}

NotificationServerStandIn::~NotificationServerStandIn() {
  QMetaObject::invokeMethod(
      this,
      [this] {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterService(kNotifications);
        bus.unregisterObject(kNotificationsPath);
        // Only the owning thread can hand the object over, so it does so as its last task. After
        // that the thread can stop, and the blocking call ensures that it is not stopped earlier.
        moveToThread(QCoreApplication::instance()->thread());
      },
      Qt::BlockingQueuedConnection);
  thread_.quit();
  thread_.wait();
}

std::vector<NotificationServerStandIn::Shown> NotificationServerStandIn::shown() const {
  const QMutexLocker lock(&mutex_);
  // Returns a copy made under the lock, which later notifications cannot change.
  return shown_;
}

void NotificationServerStandIn::clear() {
  const QMutexLocker lock(&mutex_);
  shown_.clear();
}

QString NotificationServerStandIn::GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
  vendor = QStringLiteral("tests");
  version = QStringLiteral("1");
  specVersion = QStringLiteral("1.2");
  return QStringLiteral("stand-in");
}

QStringList NotificationServerStandIn::GetCapabilities() {
  const QMutexLocker lock(&mutex_);
  return capabilities_;
}

void NotificationServerStandIn::setCapabilities(QStringList capabilities) {
  const QMutexLocker lock(&mutex_);
  capabilities_ = std::move(capabilities);
}

uint NotificationServerStandIn::Notify(const QString& appName, uint, const QString&, const QString& summary,
                                      const QString& body, const QStringList& actions, const QVariantMap& hints, int) {
  if (refuse) {
    sendErrorReply(QDBusError::Failed, QStringLiteral("refused"));
    // Once an error reply is sent, Qt ignores the returned value; the caller sees the error, not
    // an id of 0.
    return 0;
  }
  const QMutexLocker lock(&mutex_);
  // The id of a notification to replace is not looked at, so each accepted call adds an entry with
  // a new id.
  const uint id = nextId_++;
  shown_.push_back({id, appName, summary, body, actions, hints});
  return id;
}

// The closing is announced for whatever id is passed, shown or not.
void NotificationServerStandIn::CloseNotification(uint id) { emit NotificationClosed(id, 3); }

// In the notification protocol a click on the body is the action named "default".
void NotificationServerStandIn::click(uint id) { invoke(id, QStringLiteral("default")); }

void NotificationServerStandIn::invoke(uint id, const QString& action) {
  QMetaObject::invokeMethod(this, [this, id, action] {
    emit ActionInvoked(id, action);
    emit NotificationClosed(id, 2);
  });
}

void NotificationServerStandIn::close(uint id, uint reason) {
  QMetaObject::invokeMethod(this, [this, id, reason] { emit NotificationClosed(id, reason); });
}

StatusNotifierWatcherStandIn::StatusNotifierWatcherStandIn() {
  // Qt asks the watcher with blocking calls from the UI thread: the stand-in lives and
  // registers in a thread of its own.
  thread_.start();
  moveToThread(&thread_);
  QMetaObject::invokeMethod(
      this,
      [this] {
        QDBusConnection bus = QDBusConnection::sessionBus();
        registered_ = bus.isConnected() &&
                      bus.registerObject(kWatcherPath, this,
                                         QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                             QDBusConnection::ExportAllProperties) &&
                      bus.registerService(kWatcher);
      },
      Qt::BlockingQueuedConnection);
}

StatusNotifierWatcherStandIn::~StatusNotifierWatcherStandIn() {
  QMetaObject::invokeMethod(
      this,
      [this] {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterService(kWatcher);
        bus.unregisterObject(kWatcherPath);
        moveToThread(QCoreApplication::instance()->thread());
      },
      Qt::BlockingQueuedConnection);
  thread_.quit();
  thread_.wait();
}

QStringList StatusNotifierWatcherStandIn::items() const {
  const QMutexLocker lock(&mutex_);
  return items_;
}

void StatusNotifierWatcherStandIn::RegisterStatusNotifierItem(const QString& service) {
  // An item names its bus service, or only its path (then the caller is the service).
  const QString name = service.startsWith(QLatin1Char('/')) ? message().service() : service;
  {
    // The lock ends with this block, before the signal is emitted, so a receiver that calls
    // items() does not deadlock.
    const QMutexLocker lock(&mutex_);
    items_ << name;
  }
  emit StatusNotifierItemRegistered(name);
}

void StatusNotifierWatcherStandIn::RegisterStatusNotifierHost(const QString&) {}

QString StatusNotifierWatcherStandIn::waitForItem(int ms) const {
  (void)QTest::qWaitFor([this] { return !items().isEmpty(); }, ms);
  const QStringList registered = items();
  // The latest registration wins when there are several; the name is empty when none came in time.
  return registered.isEmpty() ? QString() : registered.last();
}

bool activateTrayItem(const QString& service) {
  QDBusMessage call = QDBusMessage::createMethodCall(service, kItemPath, kItem, QStringLiteral("Activate"));
  call << 10 << 10;
  // Here and in clickTrayMenuEntry, true means the item answered without an error, not that the
  // press had an effect.
  return callAndWait(call).type() == QDBusMessage::ReplyMessage;
}

QVariant trayItemProperty(const QString& service, const char* name) {
  QDBusMessage call = QDBusMessage::createMethodCall(service, kItemPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("Get"));
  call << QString::fromLatin1(kItem) << QString::fromLatin1(name);
  const QDBusMessage reply = callAndWait(call);
  // An error, a timeout or an empty reply gives an invalid QVariant, which trayMenu then reads as
  // an empty path.
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

std::vector<TrayMenuEntry> trayMenu(const QString& service) {
  const QVariant menuPath = trayItemProperty(service, "Menu");
  const QString path = menuPath.value<QDBusObjectPath>().path();
  if (path.isEmpty()) return {};
  QDBusMessage call = QDBusMessage::createMethodCall(service, path, kMenu, QStringLiteral("GetLayout"));
  // Asks for the layout from the root item 0, to full depth (-1), with an empty name list meaning
  // all properties. The reply is a revision followed by the layout, which is why argument 1 is
  // read below.
  call << 0 << -1 << QStringList();
  const QDBusMessage reply = callAndWait(call);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) return {};
  const LayoutItem root = readLayout(reply.arguments().at(1).value<QDBusArgument>());
  std::vector<TrayMenuEntry> entries;
  // Only the root's direct children are returned; deeper submenus are read but left out. An entry
  // without a label gets an empty one.
  for (const LayoutItem& child : root.children) {
    const bool separator = child.properties.value(QStringLiteral("type")).toString() == QLatin1String("separator");
    entries.push_back({child.id, child.properties.value(QStringLiteral("label")).toString(), separator});
  }
  return entries;
}

bool clickTrayMenuEntry(const QString& service, int id) {
  const QString path = trayItemProperty(service, "Menu").value<QDBusObjectPath>().path();
  if (path.isEmpty()) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(service, path, kMenu, QStringLiteral("Event"));
  // The types must match the protocol exactly: the event's data has to travel as a variant, so the
  // 0 is wrapped in QDBusVariant, and the timestamp must be unsigned.
  call << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(QVariant(0))) << uint(0);
  return callAndWait(call).type() == QDBusMessage::ReplyMessage;
}

}  // namespace services::testing
