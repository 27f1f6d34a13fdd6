#include "cloud_api/http/network_access.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>

namespace cloud_api::http {

namespace {

QPointer<QNetworkAccessManager>& managerSlot() {
  static QPointer<QNetworkAccessManager> manager;
  return manager;
}

// Runs while the application object is still whole: its TLS sockets can close cleanly.
void deleteManager() { delete managerSlot().data(); }

}  // namespace

QNetworkAccessManager& networkAccess() {
  auto& manager = managerSlot();
  if (!manager) {
    manager = new QNetworkAccessManager(QCoreApplication::instance());
    // Redirects are followed per request (RequestOptions::followRedirects).
    manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    qAddPostRoutine(deleteManager);
  }
  return *manager;
}

}  // namespace cloud_api::http
