// Device side of the P2P engine: one listening server hosts any number of device ids
// and hands every accepted session to its owner (the device simulator). A session has
// the same eight duplex channels as the client side. See docs/p2p_wire.md.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "p2p/p2p_types.h"

namespace p2p {

namespace detail {
class Session;
}

// One accepted session, seen from the device.
class P2P_API DeviceSession {
 public:
  DeviceSession(std::string deviceId, std::shared_ptr<detail::Session> session, int connectMode = 0,
                int p2pType = 0);
  ~DeviceSession();
  DeviceSession(const DeviceSession&) = delete;
  DeviceSession& operator=(const DeviceSession&) = delete;

  uint64_t id() const;  // unique in the server's life, from 1
  const std::string& deviceId() const { return deviceId_; }
  // What the client's session request carried.
  int connectMode() const { return connectMode_; }
  int p2pType() const { return p2pType_; }

  // Same contracts as p2p_client_read, p2p_client_write and p2p_client_check_buffer.
  int read(int channel, void* buf, int* size, int timeoutMs);
  int write(int channel, const void* data, int size);
  int checkBuffer(int channel, uint32_t* writeQueued, uint32_t* readAvailable) const;

  void close();
  bool isOpen() const;
  // Held: no bytes move either way while the connections stay open (see
  // DeviceServer::setLinkStalled).
  void hold(bool held);

  // For the owner's accept handler only (before the session runs): `onReceive` is called
  // on the session's I/O thread whenever bytes of the channel arrived (read them with
  // timeout 0 there), `onEnd` once when the session ended.
  void setReceiveHandler(int channel, std::function<void()> onReceive);
  void setEndHandler(std::function<void()> onEnd);

 private:
  std::string deviceId_;
  std::shared_ptr<detail::Session> session_;
  int connectMode_ = 0;
  int p2pType_ = 0;
};

// What the service knows of one device id.
struct DeviceEntry {
  int wakeState = P2P_WAKE_ONLINE;  // only P2P_WAKE_ONLINE accepts sessions
  int maxSessions = 4;              // open sessions at once; more are answered MAX_SESSION
  bool refuse = false;              // answer every session request with REFUSED
  int connectDelayMs = 0;           // wait before answering a session request
  int64_t lastContact = 0;          // Unix seconds; 0 = "now" for an online device
};

class P2P_API DeviceServer {
 public:
  // Handshakes in progress at once (each waits up to 5 s for its hello on a thread of
  // its own); a connection beyond them is closed at once, unanswered.
  static constexpr std::size_t kMaxPendingHandshakes = 64;

  // Called on a server thread for every session that is fully open; the owner starts
  // its own threads for it and returns.
  using AcceptHandler = std::function<void(std::shared_ptr<DeviceSession>)>;
  // Called on a server thread for every session request (channel 0 open), accepted or
  // not, with the request's connect mode and P2P type and the answer's status.
  using RequestObserver =
      std::function<void(const std::string& deviceId, int connectMode, int p2pType, int status)>;

  // Listens on "host:port" (port 0 picks a free one). Null with *error set on failure.
  static std::unique_ptr<DeviceServer> start(std::string_view listenAddress, AcceptHandler onAccept,
                                             std::string* error);
  ~DeviceServer();  // stop()

  uint16_t port() const;
  const std::string& host() const;
  std::string initString() const;  // "host:port", the form p2p_initialize takes

  void setDevice(const std::string& deviceId, const DeviceEntry& entry);
  [[nodiscard]] bool setWakeState(const std::string& deviceId, int wakeState);
  void removeDevice(const std::string& deviceId);

  // Open sessions of a device id (all devices when the id is empty).
  std::vector<std::shared_ptr<DeviceSession>> sessions(const std::string& deviceId) const;
  void closeSessions(const std::string& deviceId);
  void setRequestObserver(RequestObserver observer);

  // Link faults, as a device that hangs or leaves the network does. The empty id names
  // the whole service (a router that restarts): every device, and the answers to
  // queries too. False for an unknown id.
  //
  // Stalled: the device's open sessions are held (nothing is sent or read, the
  // connections stay open) and its session requests wait unanswered, until the stall
  // ends; the service's stall also holds the queries. A device stalled on its own
  // stays stalled when the service's stall ends.
  [[nodiscard]] bool setLinkStalled(const std::string& deviceId, bool stalled);
  // Down for `duration`: the device's open sessions are closed, its session requests
  // are answered P2P_ERR_DEVICE_OFFLINE and queries report it offline since the drop,
  // until the time is up.
  [[nodiscard]] bool dropLink(const std::string& deviceId, std::chrono::milliseconds duration);

  // Stops listening and closes every session; waits for the server threads.
  void stop();

  struct Impl;

 private:
  explicit DeviceServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace p2p
