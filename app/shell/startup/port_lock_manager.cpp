#include "shell/startup/port_lock_manager.h"

#include <QCoroTask>
#include <QHostAddress>
#include <QTcpServer>
#include <memory>

#include "core/clock.h"
#include "shell/brand/app_global.h"
#include "shell/startup/console.h"

namespace shell {
namespace {

std::unique_ptr<QTcpServer>& serverSocket() {
  static std::unique_ptr<QTcpServer> server;
  return server;
}

std::optional<uint16_t>& portOverride() {
  static std::optional<uint16_t> port;
  return port;
}

QString appName() { return QString::fromStdString(AppGlobal::packageInfo().appName); }

}  // namespace

uint16_t PortLockManager::lockPort() { return portOverride().value_or(AppGlobal::lockPort()); }

void PortLockManager::setLockPortOverride(std::optional<uint16_t> port) { portOverride() = port; }

bool PortLockManager::ensureSingleInstance(uint16_t port) {
  if (serverSocket()) return true;
  auto server = std::make_unique<QTcpServer>();
  if (!server->listen(QHostAddress::LocalHost, port)) {
    consolePrint(appName() + QStringLiteral("端口 ") + QString::number(port) +
                 QStringLiteral(" 已被占用，应用可能已在运行"));
    return false;
  }
  // Connections are never taken: they wait in the backlog until the peer gives up.
  server->pauseAccepting();
  serverSocket() = std::move(server);
  consolePrint(QStringLiteral("成功获取") + appName() + QStringLiteral("端口锁: ") + QString::number(port));
  return true;
}

QCoro::Task<bool> PortLockManager::ensureSingleInstanceWithRetry(uint16_t port) {
  for (int attempt = 0;; ++attempt) {
    if (ensureSingleInstance(port)) co_return true;
    if (attempt == kRetries) break;
    consolePrint(QStringLiteral("尝试获取端口锁失败，") + QString::number(kRetryDelay.count()) +
                 QStringLiteral("秒后进行第") + QString::number(attempt + 1) + QStringLiteral("次重试..."));
    co_await core::sleepFor(kRetryDelay);
  }
  consolePrint(QStringLiteral("经过3次重试后仍无法获取端口锁"));
  co_return false;
}

void PortLockManager::cleanup() {
  if (std::unique_ptr<QTcpServer> server = std::move(serverSocket())) server->close();
  consolePrint(QStringLiteral("释放端口锁"));
}

bool PortLockManager::isHeld() { return serverSocket() && serverSocket()->isListening(); }

}  // namespace shell
