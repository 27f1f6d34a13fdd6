// Desktop notifications over the session bus (org.freedesktop.Notifications): set up
// once the server answers, a notification shown with the "default" action (a click on
// its body) and at most one button of its own, its server id mapped to the caller's
// key, and the server's "ActionInvoked" (the click or the button) and
// "NotificationClosed" reported by that key. Every text is plain: the summary and the
// labels are plain text to every server, and the body is escaped for a server that
// reads markup in it ("body-markup" among its capabilities).
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <QCoroTask>

#include "core/result.h"

namespace services {

class FreedesktopNotifier final : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kService = "org.freedesktop.Notifications";
  static constexpr const char* kPath = "/org/freedesktop/Notifications";

  struct Identity {
    QString displayName;   // the app_name of every notification
    QString desktopEntry;  // the "desktop-entry" hint: the entry's name without ".desktop"
  };

  FreedesktopNotifier();
  ~FreedesktopNotifier() override;

  // The server answers GetServerInformation (and GetCapabilities: whether it reads
  // markup in bodies); a failure names why not.
  QCoro::Task<core::Result<>> setUp(Identity identity);
  // A button of a notification: the action id the server reports and its label.
  struct Action {
    QString id;
    QString label;
  };

  // The server's id of the shown notification.
  // `clickLabel` names the click on the notification (some desktops show it as a button).
  QCoro::Task<core::Result<uint32_t>> show(const std::string& key, const QString& title, const QString& body,
                                           const QString& clickLabel, std::optional<Action> button = std::nullopt);
  void unregister(const std::string& key);

  // A click on a notification of this process, and its close.
  std::function<void(const std::string& key)> onClicked;
  std::function<void(const std::string& key)> onClosed;
  // A click on a notification's own button.
  std::function<void(const std::string& key, const QString& action)> onAction;

  size_t registeredCount() const { return keys_.size(); }
  bool bodyMarkup() const { return bodyMarkup_; }

 private slots:
  void actionInvoked(uint id, const QString& action);
  void notificationClosed(uint id, uint reason);

 private:
  Identity identity_;
  bool connected_ = false;
  bool bodyMarkup_ = false;
  std::map<uint32_t, std::string> keys_;
};

}  // namespace services
