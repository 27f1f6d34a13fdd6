#include "connector.h"

#include "handshake.h"

namespace p2p::detail {
namespace {

// One connection and its hello; *answer holds the server's answer on P2P_OK.
int handshake(const NetAddress& address, const Hello& hello, Deadline deadline, int breakFd, Fd* fd,
              Answer* answer) {
  if (int rc = connectTcp(address, deadline, breakFd, fd); rc != P2P_OK) return rc;
  if (int rc = sendHello(fd->get(), hello, deadline, breakFd); rc != P2P_OK) return rc;
  if (int rc = receiveAnswer(fd->get(), answer, deadline, breakFd); rc != P2P_OK) return rc;
  return answer->status;
}

}  // namespace

int openSession(const NetAddress& address, const std::string& deviceId, int connectMode, int p2pType,
                Deadline deadline, int breakFd,
                std::shared_ptr<Session>* session) {
  if (!isValidDeviceId(deviceId)) return P2P_ERR_INVALID_ID;
  std::array<Fd, P2P_CHANNEL_COUNT> sockets;
  Answer answer;
  Hello hello{HelloKind::Open, 0, 0, connectMode, p2pType, deviceId};
  if (int rc = handshake(address, hello, deadline, breakFd, &sockets[0], &answer); rc != P2P_OK) return rc;
  hello.kind = HelloKind::Join;
  hello.token = answer.token;
  for (int ch = 1; ch < P2P_CHANNEL_COUNT; ++ch) {
    hello.channel = static_cast<uint8_t>(ch);
    Answer joined;
    if (int rc = handshake(address, hello, deadline, breakFd, &sockets[ch], &joined); rc != P2P_OK) return rc;
  }
  *session = Session::create(std::move(sockets), Session::Side::client);
  return P2P_OK;
}

int queryDevice(const NetAddress& address, const std::string& deviceId, Deadline deadline,
                DeviceQueryAnswer* answer) {
  if (!isValidDeviceId(deviceId)) return P2P_ERR_INVALID_ID;
  Fd fd;
  Answer reply;
  const Hello hello{HelloKind::Query, 0, 0, 0, 0, deviceId};
  if (int rc = handshake(address, hello, deadline, -1, &fd, &reply); rc != P2P_OK) return rc;
  answer->wakeState = reply.wakeState;
  answer->lastContact = reply.lastContact;
  return P2P_OK;
}

}  // namespace p2p::detail
