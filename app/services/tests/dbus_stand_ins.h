// Stand-ins of the desktop's session-bus services, for the tests of the desktop
// services: a notification server (org.freedesktop.Notifications) that records every
// notification and clicks or closes one on demand, and a StatusNotifierWatcher (the
// host of tray icons) that records the items registered, with helpers that act as the
// desktop's tray on an item: activate it, read its menu, click a menu entry. Each
// registers on the process's session bus (run the test under dbus-run-session) and
// answers from a thread of its own.
#pragma once

#include <QDBusContext>
#include <QDBusObjectPath>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariantMap>
#include <atomic>
#include <vector>

namespace services::testing {

class NotificationServerStandIn : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  struct Shown {
    uint id = 0;
    QString appName;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
  };

  NotificationServerStandIn();
  ~NotificationServerStandIn() override;
  bool registered() const { return registered_; }

  std::vector<Shown> shown() const;
  void clear();
  // The server's signals for a notification.
  void click(uint id);
  // A click on the notification's button `action`.
  void invoke(uint id, const QString& action);
  void close(uint id, uint reason = 2);
  // Makes Notify answer an error (the server refusing).
  std::atomic<bool> refuse = false;
  // What GetCapabilities answers ("actions" and "body": plain bodies, unless set).
  void setCapabilities(QStringList capabilities);

 public slots:
  QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);
  QStringList GetCapabilities();
  uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
              const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout);
  void CloseNotification(uint id);

 signals:
  void ActionInvoked(uint id, const QString& action);
  void NotificationClosed(uint id, uint reason);

 private:
  bool registered_ = false;
  QThread thread_;
  mutable QMutex mutex_;
  uint nextId_ = 1;
  std::vector<Shown> shown_;
  QStringList capabilities_{QStringLiteral("actions"), QStringLiteral("body")};
};

class StatusNotifierWatcherStandIn : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
  Q_PROPERTY(int ProtocolVersion READ protocolVersion)
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
 public:
  StatusNotifierWatcherStandIn();
  ~StatusNotifierWatcherStandIn() override;
  bool registered() const { return registered_; }

  bool isHostRegistered() const { return true; }
  int protocolVersion() const { return 0; }
  QStringList items() const;

  // The bus name of the last item registered (waits up to `ms` for one).
  QString waitForItem(int ms = 5000) const;

 public slots:
  void RegisterStatusNotifierItem(const QString& service);
  void RegisterStatusNotifierHost(const QString& service);

 signals:
  void StatusNotifierItemRegistered(const QString& service);

 private:
  bool registered_ = false;
  QThread thread_;
  mutable QMutex mutex_;
  QStringList items_;
};

// The desktop's side of a tray item (calls made without blocking the event loop).
struct TrayMenuEntry {
  int id = 0;
  QString label;
  bool separator = false;
};
bool activateTrayItem(const QString& service);
std::vector<TrayMenuEntry> trayMenu(const QString& service);
bool clickTrayMenuEntry(const QString& service, int id);
// A property of the item (org.kde.StatusNotifierItem).
QVariant trayItemProperty(const QString& service, const char* name);

}  // namespace services::testing
