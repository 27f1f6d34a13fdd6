#include "shell/startup/port_lock_manager.h"

#include <unistd.h>

#include <QCoroTask>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <algorithm>
#include <memory>
#include <vector>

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

// The owners of the sockets listening where 127.0.0.1:`port` cannot be bound beside them
// (127.0.0.1, 0.0.0.0, :: and ::ffff:127.0.0.1), from the kernel's socket tables.
std::vector<uint> loopbackListenerOwners(uint16_t port) {
  static const QByteArray kAddresses[] = {"0100007F", "00000000", "00000000000000000000000000000000",
                                          "0000000000000000FFFF00000100007F"};
  const QByteArray wanted = ":" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
  std::vector<uint> owners;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    QFile file(QString::fromLatin1(table));
    if (!file.open(QIODevice::ReadOnly)) continue;
    file.readLine();  // the column names
    for (QByteArray line = file.readLine(); !line.isEmpty(); line = file.readLine()) {
      // "sl local_address rem_address st tx:rx tr:when retrnsmt uid ...": 0A is listening.
      const QList<QByteArray> fields = line.simplified().split(' ');
      if (fields.size() < 8 || fields[3] != "0A" || !fields[1].endsWith(wanted)) continue;
      const QByteArray address = fields[1].left(fields[1].size() - wanted.size());
      if (std::find(std::begin(kAddresses), std::end(kAddresses), address) == std::end(kAddresses)) continue;
      bool read = false;
      const uint owner = fields[7].toUInt(&read);
      if (read) owners.push_back(owner);
    }
  }
  return owners;
}

}  // namespace

uint16_t PortLockManager::lockPort() { return portOverride().value_or(AppGlobal::lockPort()); }

void PortLockManager::setLockPortOverride(std::optional<uint16_t> port) { portOverride() = port; }

bool PortLockManager::ensureSingleInstance(uint16_t port) {
  if (serverSocket()) return true;
  auto server = std::make_unique<QTcpServer>();
  if (!server->listen(QHostAddress::LocalHost, port)) {
    // The port only hints at a running main window; the runner's lock file in the user's
    // own runtime folder is the real one. A port that only other users' processes hold is
    // no window of this user's: the start goes on without it.
    const std::vector<uint> owners = loopbackListenerOwners(port);
    const bool othersOnly = !owners.empty() && std::find(owners.begin(), owners.end(), ::getuid()) == owners.end();
    if (othersOnly) {
      consolePrint(appName() + QStringLiteral("端口 ") + QString::number(port) +
                   QStringLiteral(" 被其他用户的进程占用，不作为端口锁"));
      return true;
    }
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
