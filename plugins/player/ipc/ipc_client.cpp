/*
 * Opens a Unix stream socket, connects it within a time limit and checks the user at the other end
 * before any session exists. Only then does the socket pass to a client-side session, which starts
 * receiving before the caller gets it. Each failure on the way returns null, and the socket's
 * owner closes it.
 */
#include "ipc/ipc_client.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "ipc/ipc_log.h"
#include "ipc/pipe_path.h"

namespace ipc::unix_domain {

namespace {

using Clock = std::chrono::steady_clock;

// Connects within the time: a server whose queue of new clients is full is waited for.
bool ConnectWithin(int fd, const sockaddr_un& address, std::chrono::milliseconds timeout) {
  // The original flags are kept because the socket is non-blocking only while connecting; the last
  // line puts them back.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return false;
  const Clock::time_point deadline = Clock::now() + timeout;
  bool connected = false;
  while (!connected) {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      connected = true;
      break;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EINPROGRESS) return false;
    // The time is checked after an attempt, so even a timeout of 0 tries once.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    if (errno == EINPROGRESS) {
      pollfd wait{fd, POLLOUT, 0};
      if (::poll(&wait, 1, static_cast<int>(left.count())) <= 0) return false;
      int error = 0;
      socklen_t length = sizeof error;
      // Writability only says that the attempt ended; SO_ERROR tells whether it succeeded.
      if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return false;
      connected = true;
    } else {
      // EAGAIN means the server's queue is full. No connection is under way that poll could wait
      // for, so the attempt is repeated after a pause.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  return ::fcntl(fd, F_SETFL, flags) == 0;
}

}  // namespace

std::shared_ptr<IpcSession> UnixClient::connect(std::chrono::milliseconds timeout) {
  if (path_.empty()) return nullptr;
  UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket.valid()) return nullptr;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copying at most one byte less than the field keeps a terminating zero from the cleared
  // address.
  std::memcpy(address.sun_path, path_.c_str(), std::min(path_.size(), sizeof(address.sun_path) - 1));
  if (!ConnectWithin(socket.get(), address, timeout)) return nullptr;
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (::getsockopt(socket.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
      credentials.uid != ::geteuid()) {
    IPC_LOG(error, "[Client] refused a server of user %u at %s", static_cast<unsigned>(credentials.uid),
            path_.c_str());
    return nullptr;
  }
  // The id is 0 until the producer's hello brings the real one.
  auto session = std::make_shared<UnixSession>(std::move(socket), 0, UnixSession::Side::client);
  session->start_recv();
  return session;
}

std::unique_ptr<IpcClient> MakeClient(const std::string& pipe_name) {
  std::string path = MakePipePath(pipe_name);
  if (path.empty()) return nullptr;
  return std::make_unique<UnixClient>(std::move(path));
}

}  // namespace ipc::unix_domain
