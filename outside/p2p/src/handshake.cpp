#include "handshake.h"

#include <cstring>

#include "byte_order.h"
#include "p2p/p2p_types.h"

namespace p2p::detail {
namespace {

constexpr char kHelloMagic[4] = {'P', '2', 'P', 'W'};
constexpr char kAnswerMagic[4] = {'P', '2', 'P', 'A'};
constexpr uint16_t kVersion = 1;

}  // namespace

int sendHello(int fd, const Hello& hello, Deadline deadline, int breakFd) {
  std::string bytes(kHelloHeadSize, '\0');
  std::memcpy(bytes.data(), kHelloMagic, 4);
  putLe16(bytes.data() + 4, kVersion);
  bytes[6] = static_cast<char>(hello.kind);
  bytes[7] = static_cast<char>(hello.channel);
  const uint64_t token = hello.kind == HelloKind::Open
                             ? static_cast<uint32_t>(hello.connectMode) |
                                   (static_cast<uint64_t>(static_cast<uint32_t>(hello.p2pType)) << 32)
                             : hello.token;
  putLe64(bytes.data() + 8, token);
  putLe16(bytes.data() + 16, static_cast<uint16_t>(hello.deviceId.size()));
  bytes += hello.deviceId;
  return sendAll(fd, bytes.data(), bytes.size(), deadline, breakFd);
}

int receiveHello(int fd, Hello* hello, Deadline deadline, int breakFd) {
  char head[kHelloHeadSize];
  if (int rc = recvExact(fd, head, sizeof head, deadline, breakFd); rc != P2P_OK) return rc;
  if (std::memcmp(head, kHelloMagic, 4) != 0 || getLe16(head + 4) != kVersion) return P2P_ERR_PROTOCOL;
  const auto kind = static_cast<uint8_t>(head[6]);
  if (kind < 1 || kind > 3) return P2P_ERR_PROTOCOL;
  const uint16_t idLength = getLe16(head + 16);
  if (idLength == 0 || idLength > P2P_DEVICE_ID_MAX) return P2P_ERR_PROTOCOL;
  hello->kind = static_cast<HelloKind>(kind);
  hello->channel = static_cast<uint8_t>(head[7]);
  hello->token = getLe64(head + 8);
  if (hello->kind == HelloKind::Open) {
    hello->connectMode = static_cast<int32_t>(static_cast<uint32_t>(hello->token));
    hello->p2pType = static_cast<int32_t>(static_cast<uint32_t>(hello->token >> 32));
  }
  hello->deviceId.assign(idLength, '\0');
  return recvExact(fd, hello->deviceId.data(), idLength, deadline, breakFd);
}

std::string encodeAnswer(const Answer& answer) {
  std::string bytes(kAnswerSize, '\0');
  std::memcpy(bytes.data(), kAnswerMagic, 4);
  putLe32(bytes.data() + 4, static_cast<uint32_t>(answer.status));
  putLe64(bytes.data() + 8, answer.token);
  putLe32(bytes.data() + 16, static_cast<uint32_t>(answer.wakeState));
  putLe64(bytes.data() + 20, static_cast<uint64_t>(answer.lastContact));
  return bytes;
}

int sendAnswer(int fd, const Answer& answer, Deadline deadline, int breakFd) {
  const auto bytes = encodeAnswer(answer);
  return sendAll(fd, bytes.data(), bytes.size(), deadline, breakFd);
}

int receiveAnswer(int fd, Answer* answer, Deadline deadline, int breakFd) {
  char bytes[kAnswerSize];
  if (int rc = recvExact(fd, bytes, sizeof bytes, deadline, breakFd); rc != P2P_OK) return rc;
  if (std::memcmp(bytes, kAnswerMagic, 4) != 0) return P2P_ERR_PROTOCOL;
  answer->status = static_cast<int32_t>(getLe32(bytes + 4));
  answer->token = getLe64(bytes + 8);
  answer->wakeState = static_cast<int32_t>(getLe32(bytes + 16));
  answer->lastContact = static_cast<int64_t>(getLe64(bytes + 20));
  if (answer->status > 0 || answer->status < P2P_ERR_SOCKET) return P2P_ERR_PROTOCOL;
  return P2P_OK;
}

}  // namespace p2p::detail
