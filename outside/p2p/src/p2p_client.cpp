// The C API of the client side over the handle table and sessions.
#include "p2p/p2p_client.h"

#include <cstring>
#include <mutex>
#include <optional>

#include "client_table.h"
#include "connector.h"
#include "error_names.h"
#include "net_address.h"

using namespace p2p::detail;

namespace {

std::mutex globalMutex;
std::optional<NetAddress> globalAddress;

// The address of a call: its own init string, else the global one.
int resolveAddress(const char* initString, NetAddress* out) {
  if (initString != nullptr && initString[0] != '\0') {
    auto parsed = parseInitString(initString);
    if (!parsed) return P2P_ERR_INVALID_PARAMETER;
    *out = *parsed;
    return P2P_OK;
  }
  std::lock_guard lock(globalMutex);
  if (!globalAddress) return P2P_ERR_NOT_INITIALIZED;
  *out = *globalAddress;
  return P2P_OK;
}

// Hands the callbacks to a session that has not started.
void attachCallbacks(Session& session, const p2p_session_callbacks& callbacks) {
  if (callbacks.on_receive) {
    for (int ch = 0; ch < P2P_CHANNEL_COUNT; ++ch) {
      if ((callbacks.channel_mask & (1u << ch)) == 0) continue;
      session.setReceiveHandler(ch, [callbacks, ch] { callbacks.on_receive(callbacks.context, ch); });
    }
  }
  for (int ch = 0; ch < P2P_CHANNEL_COUNT; ++ch) {
    if (callbacks.polled_mask & (1u << ch)) session.setPolledByCaller(ch);
  }
  if (callbacks.on_end) session.setEndHandler([callbacks] { callbacks.on_end(callbacks.context); });
}

std::shared_ptr<Session> sessionOf(Client& client, int* noSessionAnswer) {
  std::lock_guard lock(client.mutex);
  if (!client.session) *noSessionAnswer = client.destroyed ? P2P_ERR_SESSION_CLOSED_CALLED : P2P_ERR_NOT_CONNECTED;
  return client.session;
}

}  // namespace

extern "C" {

int p2p_initialize(const char* init_string) {
  if (init_string == nullptr) return P2P_ERR_INVALID_PARAMETER;
  auto parsed = parseInitString(init_string);
  if (!parsed) return P2P_ERR_INVALID_PARAMETER;
  std::lock_guard lock(globalMutex);
  globalAddress = *parsed;
  return P2P_OK;
}

int p2p_deinitialize(void) {
  std::lock_guard lock(globalMutex);
  globalAddress.reset();
  return P2P_OK;
}

const char* p2p_error_name(int code) { return errorName(code); }

int p2p_client_create(const char* device_id, p2p_handle* handle) {
  if (device_id == nullptr || handle == nullptr) return P2P_ERR_INVALID_PARAMETER;
  if (std::strlen(device_id) > P2P_DEVICE_ID_MAX) return P2P_ERR_INVALID_ID;
  auto client = std::make_shared<Client>();
  client->deviceId = device_id;
  *handle = ClientTable::instance().add(std::move(client));
  return P2P_OK;
}

int p2p_client_set_device_id(p2p_handle handle, const char* device_id) {
  if (device_id == nullptr) return P2P_ERR_INVALID_PARAMETER;
  if (std::strlen(device_id) > P2P_DEVICE_ID_MAX) return P2P_ERR_INVALID_ID;
  std::shared_ptr<Client> client;
  if (int rc = ClientTable::instance().find(handle, &client); rc != P2P_OK) return rc;
  std::lock_guard lock(client->mutex);
  if (client->destroyed) return P2P_ERR_CLIENT_DESTROYED;
  if (client->connecting || (client->session && client->session->isOpen())) return P2P_ERR_BUSY;
  client->deviceId = device_id;
  return P2P_OK;
}

int p2p_client_get_device_id(p2p_handle handle, char* buf, size_t capacity) {
  if (buf == nullptr || capacity == 0) return P2P_ERR_INVALID_PARAMETER;
  std::shared_ptr<Client> client;
  if (int rc = ClientTable::instance().find(handle, &client); rc != P2P_OK) return rc;
  std::lock_guard lock(client->mutex);
  if (client->deviceId.size() + 1 > capacity) return P2P_ERR_INVALID_PARAMETER;
  std::memcpy(buf, client->deviceId.c_str(), client->deviceId.size() + 1);
  return P2P_OK;
}

int p2p_client_acquire(p2p_handle handle) { return ClientTable::instance().acquire(handle); }

int p2p_client_release(p2p_handle handle) { return ClientTable::instance().release(handle); }

int p2p_client_destroy(p2p_handle handle) {
  std::shared_ptr<Client> client;
  if (int rc = ClientTable::instance().markDestroyed(handle, &client); rc != P2P_OK) return rc;
  std::shared_ptr<Session> session;
  {
    std::lock_guard lock(client->mutex);
    client->destroyed = true;
    if (client->connectBreak) client->connectBreak->signal();
    session = client->session;
  }
  if (session) session->closeAndWait();
  return P2P_OK;
}

int p2p_client_state(p2p_handle handle, int* state) {
  if (state == nullptr) return P2P_ERR_INVALID_PARAMETER;
  std::shared_ptr<Client> client;
  if (int rc = ClientTable::instance().find(handle, &client); rc != P2P_OK) return rc;
  *state = client->state();
  return P2P_OK;
}

int p2p_client_connect(p2p_handle handle, const char* init_string, int timeout_ms) {
  std::shared_ptr<Client> client;
  if (int rc = ClientTable::instance().find(handle, &client); rc != P2P_OK) return rc;
  NetAddress address;
  if (int rc = resolveAddress(init_string, &address); rc != P2P_OK) return rc;

  const Deadline deadline = deadlineAfter(timeout_ms);
  auto connectBreak = std::make_shared<EventFd>();
  if (!connectBreak->valid()) return P2P_ERR_SOCKET;
  std::shared_ptr<Session> previous;
  std::string deviceId;
  int connectMode = 0;
  int p2pType = 0;
  p2p_session_callbacks callbacks{};
  {
    std::lock_guard lock(client->mutex);
    if (client->destroyed) return P2P_ERR_CLIENT_DESTROYED;
    if (client->connecting) return P2P_ERR_BUSY;
    connectMode = client->connectMode;
    p2pType = client->p2pType;
    client->connecting = true;
    client->everConnected = true;
    client->connectBreak = connectBreak;
    previous = std::move(client->session);
    deviceId = client->deviceId;
    callbacks = client->callbacks;
  }
  if (previous) previous->closeAndWait();
  previous.reset();

  std::shared_ptr<Session> session;
  int rc = openSession(address, deviceId, connectMode, p2pType, deadline, connectBreak->get(), &session);
  {
    std::lock_guard lock(client->mutex);
    client->connecting = false;
    client->connectBreak.reset();
    if (client->destroyed) rc = P2P_ERR_CLIENT_DESTROYED;
    if (rc == P2P_OK) {
      attachCallbacks(*session, callbacks);
      session->startIo();
      client->session = session;
    }
  }
  if (rc != P2P_OK && session) session->close();
  return rc;
}

int p2p_client_set_session_callbacks(p2p_handle handle, const p2p_session_callbacks* callbacks) {
  std::shared_ptr<Client> client;
  if (int rc = ClientTable::instance().find(handle, &client); rc != P2P_OK) return rc;
  std::lock_guard lock(client->mutex);
  if (client->destroyed) return P2P_ERR_CLIENT_DESTROYED;
  client->callbacks = callbacks ? *callbacks : p2p_session_callbacks{};
  return P2P_OK;
}

int p2p_client_set_connect_options(p2p_handle handle, int connect_mode, int p2p_type) {
  std::shared_ptr<Client> client;
  if (int rc = ClientTable::instance().find(handle, &client); rc != P2P_OK) return rc;
  std::lock_guard lock(client->mutex);
  if (client->destroyed) return P2P_ERR_CLIENT_DESTROYED;
  client->connectMode = connect_mode;
  client->p2pType = p2p_type;
  return P2P_OK;
}

int p2p_client_connect_break(p2p_handle handle) {
  std::shared_ptr<Client> client;
  if (int rc = ClientTable::instance().find(handle, &client); rc != P2P_OK) return rc;
  std::lock_guard lock(client->mutex);
  if (client->connectBreak) client->connectBreak->signal();
  return P2P_OK;
}

int p2p_client_disconnect(p2p_handle handle) {
  std::shared_ptr<Client> client;
  if (int rc = ClientTable::instance().find(handle, &client); rc != P2P_OK) return rc;
  std::shared_ptr<Session> session;
  {
    std::lock_guard lock(client->mutex);
    if (client->connectBreak) client->connectBreak->signal();
    session = client->session;
  }
  if (!session) return P2P_ERR_NOT_CONNECTED;
  session->closeAndWait();
  return P2P_OK;
}

int p2p_client_read(p2p_handle handle, int channel, void* buf, int* size, int timeout_ms) {
  std::shared_ptr<Client> client;
  if (int rc = ClientTable::instance().find(handle, &client); rc != P2P_OK) {
    if (size) *size = 0;
    return rc;
  }
  int noSession = P2P_OK;
  auto session = sessionOf(*client, &noSession);
  if (!session) {
    if (size) *size = 0;
    return noSession;
  }
  return session->read(channel, buf, size, timeout_ms);
}

int p2p_client_write(p2p_handle handle, int channel, const void* data, int size) {
  std::shared_ptr<Client> client;
  if (int rc = ClientTable::instance().find(handle, &client); rc != P2P_OK) return rc;
  int noSession = P2P_OK;
  auto session = sessionOf(*client, &noSession);
  if (!session) return noSession;
  return session->write(channel, data, size);
}

int p2p_client_channel_fd(p2p_handle handle, int channel, int* fd) {
  if (fd == nullptr) return P2P_ERR_INVALID_PARAMETER;
  *fd = -1;
  std::shared_ptr<Client> client;
  if (int rc = ClientTable::instance().find(handle, &client); rc != P2P_OK) return rc;
  int noSession = P2P_OK;
  auto session = sessionOf(*client, &noSession);
  if (!session) return noSession;
  return session->duplicateSocket(channel, fd);
}

int p2p_client_check_buffer(p2p_handle handle, int channel, uint32_t* write_queued, uint32_t* read_available) {
  if (write_queued) *write_queued = 0;
  if (read_available) *read_available = 0;
  std::shared_ptr<Client> client;
  if (int rc = ClientTable::instance().find(handle, &client); rc != P2P_OK) return rc;
  int noSession = P2P_OK;
  auto session = sessionOf(*client, &noSession);
  if (!session) return noSession;
  return session->checkBuffer(channel, write_queued, read_available);
}

int p2p_query_device(const char* device_id, const char* init_string, int timeout_ms, p2p_device_info* info) {
  if (device_id == nullptr || info == nullptr) return P2P_ERR_INVALID_PARAMETER;
  NetAddress address;
  if (int rc = resolveAddress(init_string, &address); rc != P2P_OK) return rc;
  DeviceQueryAnswer answer;
  if (int rc = queryDevice(address, device_id, deadlineAfter(timeout_ms), &answer); rc != P2P_OK) return rc;
  info->wake_state = answer.wakeState;
  info->last_contact = answer.lastContact;
  return P2P_OK;
}

}  // extern "C"
