/*
 * Maps handles to shared client objects and counts the references taken on them. The table's mutex
 * guards the entries, while state() takes the client's own mutex. An entry is erased once it is
 * both marked destroyed and unreferenced, by markDestroyed or by the last release, whichever comes
 * later.
 */
#include "client_table.h"

namespace p2p::detail {

int Client::state() {
  std::lock_guard lock(mutex);
  if (destroyed) return P2P_CLIENT_DESTROYED;
  // Tested before the session, so a reconnect reports CONNECTING even if the old session is still
  // open.
  if (connecting) return P2P_CLIENT_CONNECTING;
  if (session && session->isOpen()) return P2P_CLIENT_CONNECTED;
  return everConnected ? P2P_CLIENT_DISCONNECTED : P2P_CLIENT_IDLE;
}

ClientTable& ClientTable::instance() {
  // Never destroyed: the process may end while readers still hold clients.
  static auto* table = new ClientTable;
  return *table;
}

p2p_handle ClientTable::add(std::shared_ptr<Client> client) {
  std::lock_guard lock(mutex_);
  // The counter only rises, so no handle is reused; the first one is P2P_HANDLE_FIRST + 1.
  const p2p_handle handle = ++last_;
  entries_.emplace(handle, Entry{std::move(client)});
  return handle;
}

int ClientTable::find(p2p_handle handle, std::shared_ptr<Client>* client) const {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(handle);
  if (it == entries_.end()) return P2P_ERR_INVALID_HANDLE;
  *client = it->second.client;
  return P2P_OK;
}

int ClientTable::acquire(p2p_handle handle) {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(handle);
  if (it == entries_.end()) return P2P_ERR_INVALID_HANDLE;
  if (it->second.destroyed) return P2P_ERR_CLIENT_DESTROYED;
  ++it->second.references;
  return P2P_OK;
}

int ClientTable::release(p2p_handle handle) {
  std::shared_ptr<Client> freed;  // let go outside the lock: freeing may join a session thread
  {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(handle);
    if (it == entries_.end()) return P2P_ERR_INVALID_HANDLE;
    // A release without a matching acquire is rejected, which keeps the count from going negative.
    if (it->second.references == 0) return P2P_ERR_INVALID_PARAMETER;
    if (--it->second.references == 0 && it->second.destroyed) {
      freed = std::move(it->second.client);
      entries_.erase(it);
    }
  }
  return P2P_OK;
}

int ClientTable::markDestroyed(p2p_handle handle, std::shared_ptr<Client>* client) {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(handle);
  if (it == entries_.end()) return P2P_ERR_INVALID_HANDLE;
  if (it->second.destroyed) return P2P_ERR_CLIENT_DESTROYED;
  it->second.destroyed = true;
  *client = it->second.client;
  // The copy just handed to the caller keeps the object alive past this erase.
  if (it->second.references == 0) entries_.erase(it);
  return P2P_OK;
}

}  // namespace p2p::detail
