#include "cloud_api/http/network_access.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QThread>
#include <mutex>
#include <utility>

namespace cloud_api::http {

namespace {

struct NetworkThread {
  QThread thread;
  QNetworkAccessManager* manager = nullptr;  // lives on `thread`
};

std::mutex& networkMutex() {
  static std::mutex mutex;
  return mutex;
}

NetworkThread*& networkSlot() {
  static NetworkThread* network = nullptr;
  return network;
}

// Runs while the application object is still whole: the TLS sockets close cleanly
// on their own thread, which then ends.
void stopNetworkThread() {
  NetworkThread* network = nullptr;
  {
    std::lock_guard<std::mutex> hold(networkMutex());
    network = std::exchange(networkSlot(), nullptr);
  }
  if (network == nullptr) return;
  QMetaObject::invokeMethod(
      network->manager, [manager = network->manager] { delete manager; }, Qt::BlockingQueuedConnection);
  network->thread.quit();
  network->thread.wait();
  delete network;
}

NetworkThread& network() {
  std::lock_guard<std::mutex> hold(networkMutex());
  NetworkThread*& network = networkSlot();
  if (network == nullptr) {
    network = new NetworkThread;
    network->thread.setObjectName(QStringLiteral("cloud network"));
    network->manager = new QNetworkAccessManager;
    // Redirects are followed per request (RequestOptions::followRedirects).
    network->manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    network->manager->moveToThread(&network->thread);
    network->thread.start();
    if (QCoreApplication::instance() != nullptr) qAddPostRoutine(stopNetworkThread);
  }
  return *network;
}

}  // namespace

void onNetworkThread(std::function<void()> job) {
  QMetaObject::invokeMethod(network().manager, std::move(job), Qt::QueuedConnection);
}

QNetworkAccessManager& networkAccess() { return *network().manager; }

}  // namespace cloud_api::http
