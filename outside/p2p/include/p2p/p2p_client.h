// Client side of the P2P engine: client objects named by 64-bit handles in one
// process-wide table, each connecting to one device id and then carrying eight
// duplex byte channels. All functions are thread-safe. See docs/p2p_wire.md.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "p2p/p2p_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef int64_t p2p_handle;

// Where the device side listens, used by connects and queries that pass no init
// string of their own. Forms: "127.0.0.1:PORT" or "host=127.0.0.1;port=PORT".
// May be called again to point later connects elsewhere.
P2P_API int p2p_initialize(const char* init_string);
// Forgets the global init string. Clients and sessions stay as they are.
P2P_API int p2p_deinitialize(void);
// A short constant English name of a result code ("P2P_ERR_TIMEOUT").
P2P_API const char* p2p_error_name(int code);

// --- client handle table ---------------------------------------------------------

// Makes a client for the device id; *handle receives its handle (>= P2P_HANDLE_FIRST).
P2P_API int p2p_client_create(const char* device_id, p2p_handle* handle);
// Changes the device id the next connect uses (not while connecting or connected:
// P2P_ERR_BUSY).
P2P_API int p2p_client_set_device_id(p2p_handle handle, const char* device_id);
// Copies the device id, NUL-terminated, into buf (capacity at least P2P_DEVICE_ID_MAX+1).
P2P_API int p2p_client_get_device_id(p2p_handle handle, char* buf, size_t capacity);
// Adds a counted reference: the client object stays alive until the matching
// release, even when it is destroyed meanwhile. Fails on a destroyed or unknown handle.
P2P_API int p2p_client_acquire(p2p_handle handle);
// Drops a counted reference; the last release of a destroyed client frees it.
P2P_API int p2p_client_release(p2p_handle handle);
// Marks the client destroyed: a running connect is broken, the session is closed
// (blocked reads return P2P_ERR_SESSION_CLOSED_CALLED), acquire fails from now on, and
// the handle is freed at once or when its last reference is released.
P2P_API int p2p_client_destroy(p2p_handle handle);
// The client's P2P_CLIENT_* state.
P2P_API int p2p_client_state(p2p_handle handle, int* state);

// --- connection --------------------------------------------------------------------

// Connects to the client's device id, blocking up to timeout_ms. init_string may be
// NULL or empty to use the global one. Answers P2P_OK, P2P_ERR_TIMEOUT,
// P2P_ERR_UNKNOWN_ID, P2P_ERR_INVALID_ID, P2P_ERR_DEVICE_OFFLINE, P2P_ERR_MAX_SESSION,
// P2P_ERR_REFUSED, P2P_ERR_NO_SERVER, P2P_ERR_USER_BREAK, P2P_ERR_BUSY, ...
// Connecting while connected closes the old session first.
P2P_API int p2p_client_connect(p2p_handle handle, const char* init_string, int timeout_ms);
// The connect mode and P2P type the next session requests of the client carry to the
// device side (0 and 0 until set).
P2P_API int p2p_client_set_connect_options(p2p_handle handle, int connect_mode, int p2p_type);
// Ends a connect in progress on the client (it answers P2P_ERR_USER_BREAK). No effect
// when none runs.
P2P_API int p2p_client_connect_break(p2p_handle handle);
// Closes the session. The client stays and may connect again. Off the session's I/O
// thread it returns once the session's callbacks have returned for good.
P2P_API int p2p_client_disconnect(p2p_handle handle);

// Callbacks run on a session's I/O thread, so bytes are handled where they arrive:
// on_receive(context, channel) after bytes of one of the channels in channel_mask
// (bit n: channel n) arrived (read them there with timeout 0; nobody else should wait
// on those channels), on_end(context) once when the session ended, whoever ended it.
// The channels in polled_mask are read by the caller from its own event loop instead:
// the I/O thread leaves their bytes in the socket (see p2p_client_channel_fd).
// They hold for the sessions connected after the call. A new connect, disconnect and
// destroy wait until the session's callbacks returned for good (unless called from a
// callback), so context may go away after those calls.
typedef struct p2p_session_callbacks {
  unsigned channel_mask;
  void (*on_receive)(void* context, int channel);
  void (*on_end)(void* context);
  void* context;
  unsigned polled_mask;
} p2p_session_callbacks;
// NULL clears them.
P2P_API int p2p_client_set_session_callbacks(p2p_handle handle, const p2p_session_callbacks* callbacks);

// --- channels ----------------------------------------------------------------------

// Reads exactly *size bytes of the channel, waiting up to timeout_ms (-1: until the
// session ends). On return *size holds the bytes copied. Answers P2P_OK when all came,
// P2P_ERR_TIMEOUT with a partial (possibly 0) *size otherwise, or a session error once
// the session is gone and nothing is left to read.
P2P_API int p2p_client_read(p2p_handle handle, int channel, void* buf, int* size, int timeout_ms);
// Queues size bytes for sending on the channel and returns at once: the number of
// bytes queued (size), or an error (P2P_ERR_BUFFER_FULL when the channel already holds
// P2P_SEND_QUEUE_LIMIT bytes unsent).
P2P_API int p2p_client_write(p2p_handle handle, int channel, const void* data, int size);
// A descriptor of the current session's channel for the caller's poll: readable while
// bytes of the channel wait (read them with p2p_client_read, timeout 0) and, once the
// session ended, for good (poll then reports a hang-up: stop watching it). *fd is the
// caller's to close; it keeps naming that session's channel after a new connect.
P2P_API int p2p_client_channel_fd(p2p_handle handle, int channel, int* fd);
// Bytes still queued to send on the channel and bytes received but not yet read.
// Either pointer may be NULL.
P2P_API int p2p_client_check_buffer(p2p_handle handle, int channel, uint32_t* write_queued,
                                    uint32_t* read_available);

// --- device information ------------------------------------------------------------

typedef struct p2p_device_info {
  int wake_state;            // P2P_WAKE_*
  int64_t last_contact;      // Unix time in seconds of the device's last contact with the service
} p2p_device_info;

// Asks the service about a device without opening a session. P2P_OK with *info, or
// P2P_ERR_UNKNOWN_ID, P2P_ERR_INVALID_ID, P2P_ERR_TIMEOUT, P2P_ERR_NO_SERVER, ...
P2P_API int p2p_query_device(const char* device_id, const char* init_string, int timeout_ms,
                             p2p_device_info* info);

#ifdef __cplusplus
}
#endif
