/*
 * Opens a P2P session to one device and exchanges framed messages on its command channel. Each
 * request is encoded with its kind and written as one block. A reply is read in two steps, the
 * head first and then as many bytes as the head announces, and the wire reader turns them into a
 * message. The text helper at the end picks one value out of a reply's payload.
 */
#include "command_client.h"

#include <cstring>

namespace camsim::test {

CommandClient::CommandClient(const std::string& initString, const std::string& deviceId, int connectTimeoutMs) {
  // If no handle can be made, it stays 0 and the connect answer keeps its "not connected" default,
  // so the destructor has nothing to destroy.
  if (p2p_client_create(deviceId.c_str(), &handle_) != P2P_OK) return;
  connectAnswer_ = p2p_client_connect(handle_, initString.c_str(), connectTimeoutMs);
}

CommandClient::~CommandClient() {
  if (handle_ != 0) p2p_client_destroy(handle_);
}

void CommandClient::send(uint32_t kind, const std::string& payload) {
  const auto message = p2p::wire::encodeCommand(kind, payload);
  p2p_client_write(handle_, P2P_CHANNEL_COMMAND, message.data(), static_cast<int>(message.size()));
}

void CommandClient::sendCgi(const std::string& text) { send(p2p::wire::kRequestCgi, text); }
void CommandClient::sendNvr(const std::string& json) { send(p2p::wire::kRequestNvrJson, json); }
void CommandClient::sendLogin(const std::string& user, const std::string& password) {
  send(p2p::wire::kRequestLogin, p2p::wire::encodeLogin(user, password));
}

std::optional<p2p::wire::CommandMessage> CommandClient::next(int timeoutMs) {
  char head[p2p::wire::kCommandHeadSize];
  int size = sizeof head;
  lastRead_ = p2p_client_read(handle_, P2P_CHANNEL_COMMAND, head, &size, timeoutMs);
  if (lastRead_ != P2P_OK) return std::nullopt;
  p2p::wire::CommandReader reader;
  reader.feed(head, sizeof head);
  // A message without payload is complete with its head and is returned here, before a read of
  // zero bytes.
  if (auto empty = reader.next()) return empty;
  uint32_t length = 0;
  std::memcpy(&length, head + 8, 4);  // little-endian host
  std::string payload(length, '\0');
  size = static_cast<int>(length);
  // The timeout applies to each read separately, so one call can wait up to about twice timeoutMs.
  lastRead_ = p2p_client_read(handle_, P2P_CHANNEL_COMMAND, payload.data(), &size, timeoutMs);
  if (lastRead_ != P2P_OK) return std::nullopt;
  reader.feed(payload.data(), payload.size());
  return reader.next();
}

std::string valueOf(const std::string& reply, const std::string& name) {
  std::size_t start = 0;
  while (start < reply.size()) {
    const auto semi = reply.find(';', start);
    // Text after the last semicolon is not a statement: "var a=1" without one gives "<absent>".
    if (semi == std::string::npos) break;
    std::string statement = reply.substr(start, semi - start);
    start = semi + 1;
    std::erase(statement, '\r');
    std::erase(statement, '\n');
    if (statement.rfind("var ", 0) == 0) statement.erase(0, 4);
    const auto eq = statement.find('=');
    // The whole name must match, and the first match wins.
    if (eq == std::string::npos || statement.substr(0, eq) != name) continue;
    std::string value = statement.substr(eq + 1);
    std::erase(value, '"');
    return value;
  }
  // A marker instead of an empty text lets a test tell a missing name from "name=;".
  return "<absent>";
}

}  // namespace camsim::test
