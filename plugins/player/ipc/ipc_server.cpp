#include "ipc/ipc_server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "ipc/ipc_log.h"
#include "ipc/pipe_path.h"

namespace ipc::unix_domain {

namespace {

sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), std::min(path.size(), sizeof(address.sun_path) - 1));
  return address;
}

// Whether a server listens at `path` (a connection is accepted or queued).
bool SomebodyListens(const std::string& path) {
  UniqueFd probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!probe.valid()) return true;  // cannot tell: keep the file
  const sockaddr_un address = AddressOf(path);
  if (::connect(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
  return errno != ECONNREFUSED;
}

// Frees the path for a new socket: nothing there, or a socket of this user that
// nobody listens on (an ended server's). Anything else stays, and the start fails.
bool ClearStalePath(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT;
  if (!S_ISSOCK(info.st_mode) || info.st_uid != ::geteuid()) {
    IPC_LOG(error, "[Server] %s is not this user's socket; not replaced", path.c_str());
    return false;
  }
  if (SomebodyListens(path)) {
    IPC_LOG(error, "[Server] another server listens at %s", path.c_str());
    return false;
  }
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool PeerIsThisUser(int fd, uid_t* uid) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  *uid = credentials.uid;
  return credentials.uid == ::geteuid();
}

}  // namespace

struct UnixServer::State {
  std::atomic<bool> running{false};
  UniqueFd listener;
  UniqueFd wake;
  dev_t device = 0;
  ino_t inode = 0;
  std::thread acceptThread;
  std::atomic<uint64_t> nextSessionId{1};

  mutable std::mutex mutex;  // sessions, handlers, in-flight closed calls
  std::condition_variable idle;
  std::unordered_map<uint64_t, std::shared_ptr<UnixSession>> sessions;
  SessionHandler sessionHandler;
  SessionClosedHandler closedHandler;
  int closedCalls = 0;

  void AcceptLoop(const std::shared_ptr<State>& self);
  void Admit(const std::shared_ptr<State>& self, UniqueFd socket);
};

void UnixServer::State::AcceptLoop(const std::shared_ptr<State>& self) {
  while (running) {
    pollfd waits[2] = {{listener.get(), POLLIN, 0}, {wake.get(), POLLIN, 0}};
    const int ready = ::poll(waits, 2, -1);
    if (!running) break;
    if (ready < 0) {
      if (errno == EINTR) continue;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    if ((waits[0].revents & POLLIN) == 0) continue;
    UniqueFd socket(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!socket.valid()) {
      if (errno != EINTR && errno != EAGAIN && errno != ECONNABORTED) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      continue;
    }
    Admit(self, std::move(socket));
  }
}

void UnixServer::State::Admit(const std::shared_ptr<State>& self, UniqueFd socket) {
  uid_t uid = 0;
  if (!PeerIsThisUser(socket.get(), &uid)) {
    // Another user's process could otherwise name a scene and watch the cameras.
    IPC_LOG(error, "[Server] refused a client of user %u", static_cast<unsigned>(uid));
    return;
  }
  const uint64_t id = nextSessionId.fetch_add(1);
  auto session = std::make_shared<UnixSession>(std::move(socket), id, UnixSession::Side::server);
  std::weak_ptr<State> weak = self;
  session->set_closed_handler([weak](const SessionInfo& info, int32_t error) {
    const std::shared_ptr<State> state = weak.lock();
    if (!state) return;
    SessionClosedHandler handler;
    {
      std::lock_guard<std::mutex> guard(state->mutex);
      state->sessions.erase(info.sessionId);
      handler = state->closedHandler;
      ++state->closedCalls;
    }
    if (handler) handler(info, error);
    std::lock_guard<std::mutex> guard(state->mutex);
    --state->closedCalls;
    state->idle.notify_all();
  });
  SessionHandler handler;
  {
    std::lock_guard<std::mutex> guard(mutex);
    sessions.emplace(id, session);  // an id already present keeps its entry
    handler = sessionHandler;
  }
  Packet hello;
  hello.type = SessionHello;
  hello.sessionId = id;
  hello.payload.resize(8);
  for (size_t i = 0; i < 8; ++i) hello.payload[i] = static_cast<uint8_t>(id >> (8 * i));
  (void)session->transmit_packet(hello);
  if (handler) handler(session);
  session->start_recv();
}

UnixServer::UnixServer(std::string path) : path_(std::move(path)), state_(std::make_shared<State>()) {}

UnixServer::~UnixServer() {
  IPC_LOG(error, "---------------WinServer Release --------<<");
  stop();
}

bool UnixServer::start() {
  if (state_->running.exchange(true)) return false;
  const auto fail = [this](const char* what) {
    IPC_LOG(error, "[Server] cannot serve %s: %s: %s", path_.c_str(), what, std::strerror(errno));
    state_->listener.reset();
    state_->wake.reset();
    state_->running = false;
    return false;
  };
  if (path_.empty()) {
    errno = EINVAL;
    return fail("no path");
  }
  if (!ClearStalePath(path_)) return fail("path in use");
  state_->listener.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  state_->wake.reset(::eventfd(0, EFD_CLOEXEC));
  if (!state_->listener.valid() || !state_->wake.valid()) return fail("socket");
  const sockaddr_un address = AddressOf(path_);
  if (::bind(state_->listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return fail("bind");
  }
  // Nobody can connect before listen(): the mode is set first.
  struct stat info {};
  if (::chmod(path_.c_str(), 0600) != 0 || ::lstat(path_.c_str(), &info) != 0 ||
      ::listen(state_->listener.get(), 16) != 0) {
    ::unlink(path_.c_str());
    return fail("listen");
  }
  state_->device = info.st_dev;
  state_->inode = info.st_ino;
  state_->acceptThread = std::thread([state = state_] { state->AcceptLoop(state); });
  return true;
}

void UnixServer::stop() {
  if (!state_->running.exchange(false)) return;
  IPC_LOG(error, "---------------WinServer stop --------<<");
  const uint64_t one = 1;
  (void)!::write(state_->wake.get(), &one, sizeof one);
  if (state_->acceptThread.joinable()) state_->acceptThread.join();
  std::unordered_map<uint64_t, std::shared_ptr<UnixSession>> sessions;
  {
    std::lock_guard<std::mutex> guard(state_->mutex);
    sessions.swap(state_->sessions);
  }
  for (auto& [id, session] : sessions) session->stop_recv();
  {
    // Closed handlers of sessions that ended on their own meanwhile finish too.
    std::unique_lock<std::mutex> guard(state_->mutex);
    state_->idle.wait(guard, [&] { return state_->closedCalls == 0; });
  }
  // Only our own socket file goes: a later server may have made a new one.
  struct stat info {};
  if (::lstat(path_.c_str(), &info) == 0 && info.st_dev == state_->device && info.st_ino == state_->inode) {
    ::unlink(path_.c_str());
  }
  state_->listener.reset();
  state_->wake.reset();
}

void UnixServer::set_session_handler(SessionHandler handler) {
  std::lock_guard<std::mutex> guard(state_->mutex);
  state_->sessionHandler = std::move(handler);
}

void UnixServer::set_session_closed_handler(SessionClosedHandler handler) {
  std::lock_guard<std::mutex> guard(state_->mutex);
  state_->closedHandler = std::move(handler);
}

void UnixServer::transmit_packet_to_all(const Packet& packet) {
  std::vector<std::shared_ptr<UnixSession>> sessions;
  {
    std::lock_guard<std::mutex> guard(state_->mutex);
    for (const auto& [id, session] : state_->sessions) sessions.push_back(session);
  }
  for (const auto& session : sessions) (void)session->transmit_packet(packet);
}

void UnixServer::transmit_bytes_to_all(std::span<const uint8_t> bytes, uint64_t session_id) {
  std::vector<std::shared_ptr<UnixSession>> sessions;
  {
    std::lock_guard<std::mutex> guard(state_->mutex);
    for (const auto& [id, session] : state_->sessions) sessions.push_back(session);
  }
  for (const auto& session : sessions) {
    (void)session->transmit_bytes(bytes, session_id != 0 ? session_id : session->info().sessionId);
  }
}

size_t UnixServer::sessionCount() const {
  std::lock_guard<std::mutex> guard(state_->mutex);
  return state_->sessions.size();
}

int RemoveStaleSockets(const std::string& stem) {
  const std::string probe = MakePipePath(stem + "0");
  if (probe.empty()) return 0;
  const std::string folder = probe.substr(0, probe.size() - stem.size() - 1);
  std::error_code error;
  int removed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() <= stem.size() || name.compare(0, stem.size(), stem) != 0) continue;
    if (!std::all_of(name.begin() + static_cast<long>(stem.size()), name.end(), ::isdigit)) continue;
    const std::string path = entry.path().string();
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != ::geteuid()) continue;
    if (SomebodyListens(path)) continue;
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

std::unique_ptr<IpcServer> MakeServer(const std::string& pipe_name) {
  std::string path = MakePipePath(pipe_name);
  if (path.empty()) return nullptr;
  return std::make_unique<UnixServer>(std::move(path));
}

}  // namespace ipc::unix_domain
