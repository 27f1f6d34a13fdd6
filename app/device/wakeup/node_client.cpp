/*
 * Signs outgoing messages into frames for its connection and turns the text that comes back into
 * state reports for the listener, ignoring text that is no node report.
 */
#include "device/wakeup/node_client.h"

#include "device/wakeup/wakeup_messages.h"

namespace device {

NodeClient::NodeClient(std::string ip, int port, WakeupKeys keys, StateListener listener)
    : ip_(std::move(ip)), port_(port), keys_(std::move(keys)), listener_(std::move(listener)) {
  // The callback uses this object's other members, so the connection is created after them and,
  // being declared last, destroyed before them.
  connection_ = std::make_unique<SocketServer>(ip_, port_, [this](const std::string& text) { onMessage(text); });
  sendMessage(registerMessage());
}

NodeClient::~NodeClient() = default;

void NodeClient::wakeUp(const std::string& did) { sendMessage(wakeupMessage(did)); }

void NodeClient::getStatus(const std::string& did) { sendMessage(getStatusMessage(did)); }

void NodeClient::close() { connection_->close(); }

void NodeClient::sendMessage(const core::json::OrderedJson& message) {
  connection_->send(signedFrame(message, keys_));
}

void NodeClient::onMessage(const std::string& text) {
  const auto report = readNodeReport(text);
  if (!report) return;
  // Stored before the listener runs, so it can read the new offlineTime(); a report without a time
  // keeps the earlier one.
  if (report->offlineTime) offlineTime_ = *report->offlineTime;
  if (listener_) listener_(report->did, report->state);
}

}  // namespace device
