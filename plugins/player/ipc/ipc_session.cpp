#include "ipc/ipc_session.h"

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <poll.h>

#include "ipc/fragment_assembler.h"
#include "ipc/ipc_log.h"
#include "ipc/packet_reader.h"
#include "ipc/socket_io.h"

namespace ipc::unix_domain {

namespace {

// A client installs its handlers just after connecting; a packet that arrives
// before waits this long for them rather than being lost (the producer's
// greeting comes at once).
constexpr std::chrono::seconds kHandlerWait{2};

}  // namespace

struct UnixSession::Core {
  Core(UniqueFd owned, uint64_t id, Side side)
      : socket(std::move(owned)),
        isServer(side == Side::server),
        reader(isServer ? kProducerCaps : kConsumerCaps),
        assembler(isServer ? kProducerCaps.message : kConsumerCaps.message) {
    info.sessionId = id;
  }

  UniqueFd socket;  // closed when the last user (session or receive thread) ends
  const bool isServer;

  std::mutex handleMutex;
  bool open = true;

  mutable std::mutex infoMutex;
  std::condition_variable handlerSet;
  SessionInfo info;
  PacketHandler packetHandler;
  ClosedHandler closedHandler;

  std::mutex writeMutex;

  mutable std::mutex stateMutex;
  int32_t state = Connected;
  StateHandler stateHandler;

  std::atomic<bool> receiving{false};
  std::atomic<uint64_t> dropped{0};
  std::atomic<bool> heard{false};
  std::atomic<bool> finished{false};

  // Read on one thread at a time: the receive thread, or the server's under `pumping`.
  PacketReader reader;
  FragmentAssembler assembler;
  // Served by the server's thread: held while it reads this session, so that a stop on
  // another thread waits for that read; `pumper` is the thread holding it.
  bool shared = false;
  std::mutex pumping;
  std::atomic<std::thread::id> pumper{};

  int OpenSocket() {
    std::lock_guard<std::mutex> guard(handleMutex);
    return open ? socket.get() : -1;
  }

  void SetState(int32_t value, int32_t error) {
    StateHandler handler;
    {
      std::lock_guard<std::mutex> guard(stateMutex);
      state = value;
      handler = stateHandler;
    }
    if (handler) handler(value, error);
  }

  void Close() {
    {
      std::lock_guard<std::mutex> guard(handleMutex);
      if (!open) return;
      open = false;
      // Wakes the receive thread and any write; the descriptor itself stays until
      // nobody can use it any more, so its number is never reused under a reader.
      ::shutdown(socket.get(), SHUT_RDWR);
    }
    SetState(Closed, 0);
  }

  // Under the write lock. A packet that began but could not be finished leaves the
  // stream cut: the session is closed.
  bool Write(const Packet& header, std::span<const std::span<const uint8_t>> payload, std::span<const int> fds,
             WriteLimits limits) {
    const int fd = OpenSocket();
    if (fd < 0) return false;
    switch (write_packet(fd, header, payload, fds, limits)) {
      case WriteOutcome::written:
        return true;
      case WriteOutcome::notStarted:
        dropped.fetch_add(1);
        return false;
      case WriteOutcome::failed:
        break;
    }
    Close();
    return false;
  }

  SessionInfo Snapshot() const {
    std::lock_guard<std::mutex> guard(infoMutex);
    return info;
  }

  PacketHandler HandlerFor() {
    std::unique_lock<std::mutex> guard(infoMutex);
    if (!packetHandler && !isServer) {
      handlerSet.wait_for(guard, kHandlerWait, [&] { return packetHandler != nullptr || !receiving; });
    }
    return packetHandler;
  }

  void Deliver(Packet& packet) {
    const PacketHandler handler = HandlerFor();
    if (handler) handler(Snapshot(), packet);
  }

  void OnPacket(Packet& packet) {
    if (!FragmentAssembler::IsFragment(packet)) {
      if (!isServer && packet.type == SessionHello && packet.payload.size() == 8) {
        uint64_t id = 0;
        for (size_t i = 0; i < 8; ++i) id |= static_cast<uint64_t>(packet.payload[i]) << (8 * i);
        std::lock_guard<std::mutex> guard(infoMutex);
        info.sessionId = id;
        return;
      }
      if (isServer && packet.sessionId == 0) packet.sessionId = Snapshot().sessionId;
      Deliver(packet);
      return;
    }
    std::optional<Packet> whole = assembler.Add(packet);
    if (!whole) return;
    Deliver(*whole);
    assembler.Recycle(std::move(*whole));
  }

  // Reads what the socket holds; false once the session is over.
  bool Pump(int32_t* error) {
    *error = 0;
    const int fd = OpenSocket();
    if (fd < 0) return false;
    int code = 0;
    const PacketReader::Status status = reader.ReadAvailable(fd, [this](Packet& packet) {
      heard = true;
      OnPacket(packet);
    }, &code);
    if (status == PacketReader::Status::more) return true;
    if (!receiving || OpenSocket() < 0) return false;  // closed on our side
    // The end of the stream (code 0) is the peer leaving: the session ends, on the
    // server's side too. A head refused (EPROTO) spoils the stream.
    *error = code;
    if (!isServer || code != 0) IPC_LOG(error, "---------------ClientSession Read Err=%d--------<<", code);
    SetState(code != 0 || !isServer ? Failed : Closed, code);
    return false;
  }

  // Once: the closed handler, then every handler slot emptied.
  void Finish(int32_t error) {
    if (finished.exchange(true)) return;
    receiving = false;
    handlerSet.notify_all();
    ClosedHandler closed;
    {
      std::lock_guard<std::mutex> guard(infoMutex);
      closed = closedHandler;
    }
    if (closed) closed(Snapshot(), error);
    // Handlers that hold the session keep it no longer.
    std::lock_guard<std::mutex> guard(infoMutex);
    packetHandler = nullptr;
    closedHandler = nullptr;
    std::lock_guard<std::mutex> state_guard(stateMutex);
    stateHandler = nullptr;
  }

  void ReceiveLoop() {
    int32_t error = 0;
    while (receiving) {
      const int fd = OpenSocket();
      if (fd < 0) {
        IPC_LOG(error, isServer ? "---------------ServerSession INVALID_HANDLE_VALUE --------<<"
                                : "---------------ClientSession INVALID_HANDLE_VALUE --------<<");
        break;
      }
      // A close on our side shuts the socket down, which wakes the wait.
      pollfd wait{fd, POLLIN, 0};
      if (::poll(&wait, 1, -1) < 0 && errno != EINTR) break;
      if (!receiving) break;
      if (!Pump(&error)) break;
    }
    Finish(error);
  }
};

UnixSession::UnixSession(UniqueFd socket, uint64_t session_id, Side side)
    : core_(std::make_shared<Core>(std::move(socket), session_id, side)) {}

UnixSession::~UnixSession() {
  IPC_LOG(error, "---------------WinSession Release --------<<");
  stop_recv();
}

void UnixSession::start_recv() {
  std::lock_guard<std::mutex> guard(threadMutex_);
  if (started_ || core_->shared) return;
  started_ = true;
  core_->receiving = true;
  thread_ = std::thread([core = core_] { core->ReceiveLoop(); });
}

void UnixSession::serve_from_shared_thread() {
  std::lock_guard<std::mutex> guard(threadMutex_);
  if (started_) return;
  core_->shared = true;
  core_->receiving = true;
}

int UnixSession::socket_for_polling() const { return core_->OpenSocket(); }

bool UnixSession::heard() const { return core_->heard.load(); }

bool UnixSession::Pump(int32_t* error) {
  std::lock_guard<std::mutex> guard(core_->pumping);
  if (core_->finished || !core_->receiving) {
    *error = 0;
    return false;
  }
  core_->pumper = std::this_thread::get_id();
  const bool going = core_->Pump(error);
  core_->pumper = std::thread::id{};
  return going;
}

void UnixSession::Finish(int32_t error) { core_->Finish(error); }

void UnixSession::stop_recv() {
  IPC_LOG(error, "---------------WinSession stop_recv --------<<");
  core_->receiving = false;
  core_->handlerSet.notify_all();
  core_->Close();
  if (core_->shared) {
    // A read in progress on the server's thread ends first, unless this is that read.
    if (core_->pumper.load() == std::this_thread::get_id()) return;
    std::lock_guard<std::mutex> pumped(core_->pumping);
    core_->Finish(0);
    return;
  }
  std::lock_guard<std::mutex> guard(threadMutex_);
  if (!thread_.joinable()) return;
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();  // the thread holds the core and ends by itself
  } else {
    thread_.join();
  }
}

SessionInfo UnixSession::info() const { return core_->Snapshot(); }

void UnixSession::set_frame(uint32_t width, uint32_t height, const uint8_t* pixels, size_t stride) {
  const size_t row = static_cast<size_t>(width) * 4;
  const size_t bytes = row * height;
  std::lock_guard<std::mutex> guard(core_->infoMutex);
  SessionInfo& info = core_->info;
  // A picture a texture still reads stays as it is: the new one goes elsewhere.
  std::shared_ptr<std::vector<uint8_t>> target;
  if (info.frame != nullptr && info.frame.use_count() == 1 && info.frameBytes == bytes) {
    target = std::const_pointer_cast<std::vector<uint8_t>>(info.frame);
  } else {
    target = std::make_shared<std::vector<uint8_t>>(bytes, 0);
  }
  if (pixels != nullptr && bytes > 0) {
    if (stride == row) {
      std::memcpy(target->data(), pixels, bytes);
    } else {
      for (uint32_t y = 0; y < height; ++y) std::memcpy(target->data() + y * row, pixels + y * stride, row);
    }
  }
  info.frame = std::move(target);
  info.frameBytes = bytes;
  info.frameWidth = width;
  info.frameHeight = height;
}

bool UnixSession::transmit_packet(const Packet& packet) {
  std::lock_guard<std::mutex> guard(core_->writeMutex);
  const std::span<const uint8_t> body(packet.payload);
  std::vector<int> fds;
  for (const UniqueFd& owned : packet.fds) fds.push_back(owned.get());
  return core_->Write(packet, std::span<const std::span<const uint8_t>>(&body, 1), fds, WriteLimits{});
}

bool UnixSession::transmit_bytes(std::span<const std::span<const uint8_t>> parts, uint64_t session_id) {
  size_t total = 0;
  for (const auto& part : parts) total += part.size();
  if (total > kMaxPayload) return false;
  Packet header;
  header.type = Bytes;
  header.sessionId = session_id;
  if (total <= kFragmentSize) {
    std::lock_guard<std::mutex> guard(core_->writeMutex);
    return core_->Write(header, parts, {}, WriteLimits{});
  }
  // 1 MiB slices of the joined parts, each under the write lock. Once the first
  // slice went, the others must follow: they wait as long as a begun packet does.
  size_t offset = 0;
  size_t part = 0;
  size_t inPart = 0;
  while (offset < total) {
    const size_t slice = std::min(kFragmentSize, total - offset);
    std::vector<std::span<const uint8_t>> pieces;
    for (size_t need = slice; need > 0;) {
      const size_t take = std::min(need, parts[part].size() - inPart);
      pieces.push_back(parts[part].subspan(inPart, take));
      need -= take;
      inPart += take;
      if (inPart == parts[part].size()) {
        ++part;
        inPart = 0;
      }
    }
    header.flags = uint32_t{Fragmented} | (offset == 0 ? uint32_t{FragmentFirst} : 0u) |
                   (offset + slice == total ? uint32_t{FragmentLast} : 0u);
    WriteLimits limits;
    if (offset > 0) limits.start = limits.stall;
    bool written = false;
    {
      std::lock_guard<std::mutex> guard(core_->writeMutex);
      written = core_->Write(header, pieces, {}, limits);
    }
    if (!written) {
      if (offset > 0) core_->Close();  // the peer holds half a message
      return false;
    }
    offset += slice;
  }
  return true;
}

void UnixSession::close() { core_->Close(); }

void UnixSession::set_packet_handler(PacketHandler handler) {
  {
    std::lock_guard<std::mutex> guard(core_->infoMutex);
    core_->packetHandler = std::move(handler);
  }
  core_->handlerSet.notify_all();
}

void UnixSession::set_closed_handler(ClosedHandler handler) {
  std::lock_guard<std::mutex> guard(core_->infoMutex);
  core_->closedHandler = std::move(handler);
}

int32_t UnixSession::state() const {
  std::lock_guard<std::mutex> guard(core_->stateMutex);
  return core_->state;
}

void UnixSession::set_state_handler(StateHandler handler) {
  std::lock_guard<std::mutex> guard(core_->stateMutex);
  core_->stateHandler = std::move(handler);
}

uint64_t UnixSession::droppedPackets() const { return core_->dropped.load(); }

}  // namespace ipc::unix_domain
