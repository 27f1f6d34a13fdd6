#include "single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace runner {

SingleInstanceLock::SingleInstanceLock(std::string path, std::function<void(int)> sleep_ms)
    : path_(std::move(path)), sleep_ms_(std::move(sleep_ms)) {
  if (!sleep_ms_) {
    sleep_ms_ = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  }
}

SingleInstanceLock::~SingleInstanceLock() {
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
  }
}

SingleInstanceLock::Outcome SingleInstanceLock::Acquire() {
  for (attempts_ = 1; attempts_ <= kAttempts; ++attempts_) {
    // The folder is this user's own: a lock file that cannot be opened (EACCES
    // included) is not a running main window; run without the rule.
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      error_ = path_ + " cannot be opened: " + std::strerror(errno);
      return Outcome::Unprotected;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return Outcome::Owned;
    }
    const int error = errno;
    ::close(fd);
    if (error != EWOULDBLOCK) {
      error_ = path_ + " cannot be locked: " + std::strerror(error);
      return Outcome::Unprotected;
    }
    if (attempts_ < kAttempts) sleep_ms_(kRetryMs);
  }
  attempts_ = kAttempts;
  return Outcome::HeldElsewhere;
}

namespace {

bool PeerIsSameUser(QLocalSocket* socket) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (::getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
    return false;
  }
  return credentials.uid == ::getuid();
}

void BringToFront(QWidget* window) {
  if (window->isMinimized()) {
    window->showNormal();
  } else {
    window->show();
  }
  window->raise();
  window->activateWindow();
}

}  // namespace

struct ActivationServer::Impl {
  QLocalServer server;
  QWidget* window = nullptr;
};

ActivationServer::ActivationServer(std::string socket_path, QWidget* window) : impl_(std::make_unique<Impl>()) {
  impl_->window = window;
  const QString path = QString::fromStdString(socket_path);
  QLocalServer::removeServer(path);  // a socket file left by a crashed instance
  impl_->server.setSocketOptions(QLocalServer::UserAccessOption);
  if (!impl_->server.listen(path)) {
    std::fprintf(stdout, "[SingleInstance] activation socket unavailable: %s\n",
                 impl_->server.errorString().toLocal8Bit().constData());
    return;
  }
  Impl* impl = impl_.get();
  QObject::connect(&impl->server, &QLocalServer::newConnection, &impl->server, [impl] {
    while (QLocalSocket* socket = impl->server.nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      if (!PeerIsSameUser(socket)) {
        socket->abort();
        continue;
      }
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [impl, socket] {
        if (!socket->canReadLine()) {
          if (socket->bytesAvailable() > 4096) socket->abort();
          return;
        }
        const QString wanted = QString::fromUtf8(socket->readLine(4096)).chopped(1);
        const bool match = impl->window && !wanted.isEmpty() && !impl->window->windowTitle().isEmpty() &&
                           impl->window->windowTitle() == wanted;
        if (match) BringToFront(impl->window);
        socket->write(match ? "1\n" : "0\n");
        socket->flush();
        socket->disconnectFromServer();
      });
    }
  });
}

ActivationServer::~ActivationServer() = default;

bool ActivationServer::listening() const { return impl_->server.isListening(); }

bool ActivateRunningInstance(const std::string& socket_path, const std::string& title) {
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(socket_path));
  if (!socket.waitForConnected(1000)) return false;
  socket.write(QByteArray::fromStdString(title) + '\n');
  socket.flush();
  if (!socket.waitForReadyRead(1000)) return false;
  return socket.readLine().startsWith('1');
}

}  // namespace runner
