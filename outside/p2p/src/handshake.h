// The hello and answer that open every connection of the transport.
#pragma once

#include <cstdint>
#include <string>

#include "socket_io.h"

namespace p2p::detail {

enum class HelloKind : uint8_t { Open = 1, Join = 2, Query = 3 };

struct Hello {
  HelloKind kind = HelloKind::Open;
  uint8_t channel = 0;
  uint64_t token = 0;   // join: the session token
  int32_t connectMode = 0;  // open: the client's connect mode (in the token's low half)
  int32_t p2pType = 0;      // open: the client's P2P type (in the token's high half)
  std::string deviceId;
};

struct Answer {
  int32_t status = 0;
  uint64_t token = 0;
  int32_t wakeState = 0;
  int64_t lastContact = 0;
};

inline constexpr std::size_t kHelloHeadSize = 18;
inline constexpr std::size_t kAnswerSize = 28;

int sendHello(int fd, const Hello& hello, Deadline deadline, int breakFd);
// P2P_OK, or P2P_ERR_PROTOCOL for a bad magic, version, kind or length, or a wait error.
int receiveHello(int fd, Hello* hello, Deadline deadline, int breakFd);
std::string encodeAnswer(const Answer& answer);
int sendAnswer(int fd, const Answer& answer, Deadline deadline, int breakFd);
int receiveAnswer(int fd, Answer* answer, Deadline deadline, int breakFd);

}  // namespace p2p::detail
