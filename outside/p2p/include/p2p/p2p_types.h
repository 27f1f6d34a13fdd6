// Shared constants of the P2P engine: result codes, channel numbers, device wake
// states and the export macro. Plain C so that every caller can include it.
#pragma once

#include <stdint.h>

#if defined(__GNUC__)
#define P2P_API __attribute__((visibility("default")))
#else
#define P2P_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Result codes. P2P_OK and positive byte counts are success; everything else is
// negative. docs/p2p_wire.md lists which answer each call can give.
enum {
  P2P_OK = 0,
  P2P_ERR_NOT_INITIALIZED = -1,      // no init string given (neither global nor per call)
  P2P_ERR_INVALID_PARAMETER = -2,    // null pointer, bad channel, malformed init string
  P2P_ERR_INVALID_HANDLE = -3,       // no client of that handle (never made, or freed)
  P2P_ERR_CLIENT_DESTROYED = -4,     // the handle was destroyed; it only waits for its last release
  P2P_ERR_TIMEOUT = -5,              // connect or read did not finish in time
  P2P_ERR_INVALID_ID = -6,           // the device id is malformed (empty, too long, bad characters)
  P2P_ERR_UNKNOWN_ID = -7,           // no device of that id is known to the server
  P2P_ERR_DEVICE_OFFLINE = -8,       // the device is known but offline or asleep
  P2P_ERR_MAX_SESSION = -9,          // the device has no free session
  P2P_ERR_REFUSED = -10,             // the device refused the session
  P2P_ERR_NO_SERVER = -11,           // nothing listens at the init string's address
  P2P_ERR_USER_BREAK = -12,          // p2p_client_connect_break ended the connect
  P2P_ERR_BUSY = -13,                // a connect is already running on this client
  P2P_ERR_NOT_CONNECTED = -14,       // the client has no session
  P2P_ERR_SESSION_CLOSED_REMOTE = -15, // the device closed the session (all received bytes were read)
  P2P_ERR_SESSION_CLOSED_CALLED = -16, // this side closed the session (disconnect or destroy)
  P2P_ERR_BUFFER_FULL = -17,         // the channel's send queue is at its limit
  P2P_ERR_PROTOCOL = -18,            // the peer spoke something else than this wire
  P2P_ERR_SOCKET = -19               // an operating-system socket call failed
};

// Channels of one session: eight independent duplex byte streams.
enum {
  P2P_CHANNEL_COUNT = 8,
  P2P_CHANNEL_COMMAND = 0,  // command requests and replies (p2p/command_wire.h framing)
  P2P_CHANNEL_LIVE = 1,     // live video and audio frames, device to client
  P2P_CHANNEL_RECORD = 2,   // memory-card / NVR time-line record stream, device to client
  P2P_CHANNEL_TALK = 3,     // talk audio client to device; second record stream device to client
  P2P_CHANNEL_SPARE_FIRST = 4 // 4..7: free for further streams (downloads, snapshots)
};

// Wake state of a device as the P2P service knows it. The numbers are the indexes
// of the app's wake-up state list, so a bridge can pass them on unchanged.
enum {
  P2P_WAKE_OFFLINE = 0,
  P2P_WAKE_SLEEP = 1,
  P2P_WAKE_ONLINE = 2,
  P2P_WAKE_DEEPSLEEP = 3,
  P2P_WAKE_POWEROFF = 4,
  P2P_WAKE_NONE = 5
};

// State of a client object (p2p_client_state).
enum {
  P2P_CLIENT_IDLE = 0,          // made, never connected
  P2P_CLIENT_CONNECTING = 1,    // p2p_client_connect is running
  P2P_CLIENT_CONNECTED = 2,     // a session is open
  P2P_CLIENT_DISCONNECTED = 3,  // the session ended (by either side) or a connect failed
  P2P_CLIENT_DESTROYED = 4      // destroyed, waiting for its last release
};

// Client handles are 64-bit numbers from P2P_HANDLE_FIRST upwards, never reused in a
// process, so they cannot collide with small temporary handles of the app.
#define P2P_HANDLE_FIRST (INT64_C(1) << 40)

#define P2P_DEVICE_ID_MAX 64

// Most bytes a channel holds unsent before writes answer P2P_ERR_BUFFER_FULL.
#define P2P_SEND_QUEUE_LIMIT (16u * 1024u * 1024u)

#ifdef __cplusplus
}
#endif
