// What the LAN host decides before any WebSocket exists: whether a peer address is on
// the local network, and the HTTP request head read with its size cap (the bytes stay
// in the socket for the WebSocket upgrade, so the head is read from a peeked copy).
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <cstddef>
#include <string>

namespace page_share {

// The longest request head the host reads; a longer one is dropped unread.
inline constexpr std::size_t kMaxHttpRequestHeadBytes = 8192;

// Loopback, link-local, unique-local IPv6 and the private IPv4 ranges (10/8,
// 172.16/12, 192.168/16, 169.254/16); an IPv4-mapped IPv6 address counts as its IPv4.
bool isLanAddress(const QHostAddress& address);

struct HttpRequestHead {
  enum class State { incomplete, tooLarge, malformed, complete };
  State state = State::incomplete;
  std::string method;
  std::string path;  // the target without its query
  bool webSocketUpgrade = false;  // GET with "Upgrade: websocket" and "Connection: upgrade"
};

// Reads the head at the start of `bytes` (everything received so far).
HttpRequestHead readHttpRequestHead(const QByteArray& bytes);

// An empty answer with `status` (403, 404 or 503) that closes the connection.
QByteArray httpEmptyAnswer(int status);

}  // namespace page_share
