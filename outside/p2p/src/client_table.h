// The process-wide table of client objects named by 64-bit handles, with counted
// references that keep a destroyed client alive until its last holder lets go.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "p2p/p2p_client.h"
#include "session.h"
#include "socket_io.h"

namespace p2p::detail {

struct Client {
  std::mutex mutex;
  std::string deviceId;
  int connectMode = 0;  // carried on the session request
  int p2pType = 0;
  bool destroyed = false;
  bool connecting = false;
  bool everConnected = false;  // a connect was tried, so the state is no longer IDLE
  std::shared_ptr<EventFd> connectBreak;  // while connecting
  std::shared_ptr<Session> session;       // the last session, open or closed
  p2p_session_callbacks callbacks{};      // for the sessions connected from now on

  int state();  // P2P_CLIENT_*; locks mutex
};

class ClientTable {
 public:
  static ClientTable& instance();

  p2p_handle add(std::shared_ptr<Client> client);
  // P2P_OK with *client (destroyed clients included while referenced), or P2P_ERR_INVALID_HANDLE.
  int find(p2p_handle handle, std::shared_ptr<Client>* client) const;
  int acquire(p2p_handle handle);
  int release(p2p_handle handle);
  // Marks the entry destroyed and drops it when unreferenced; *client gets the object.
  int markDestroyed(p2p_handle handle, std::shared_ptr<Client>* client);

 private:
  struct Entry {
    std::shared_ptr<Client> client;
    int references = 0;
    bool destroyed = false;
  };
  mutable std::mutex mutex_;
  std::unordered_map<p2p_handle, Entry> entries_;
  p2p_handle last_ = P2P_HANDLE_FIRST;
};

}  // namespace p2p::detail
