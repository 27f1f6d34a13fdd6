// Signing of the wake-up servers' messages: every message carries the client's access
// key, the time, a random "sign" and an HMAC-SHA1 signature over its members.
#pragma once

#include <cstdint>
#include <string>

#include "core/json_util.h"

namespace device {

// The two keys issued with the servers (settings; never logged).
struct WakeupKeys {
  std::string accessKey;
  std::string signingKey;
};

// The "signature" of a message that holds "AccessKey", "timestamp" and "sign": the
// names of all members but "signature", sorted by character code, each followed by
// its value as text (integers in decimal, texts without quotes), HMAC-SHA1 with the
// signing key, standard Base64.
std::string _encryption(const core::json::OrderedJson& message, const std::string& signingKey);

// Adds "AccessKey", "timestamp" (`nowSeconds`), "sign" (`sign`, 1000-9998) and
// "signature" after the message's own members.
core::json::OrderedJson _encryptionMap(core::json::OrderedJson message, const WakeupKeys& keys, int64_t nowSeconds,
                                       int sign);

// A random "sign" from 1000 to 9998 inclusive.
int randomSign();

// The frame of a message signed with the clock's time and a random sign.
std::string signedFrame(const core::json::OrderedJson& message, const WakeupKeys& keys);

}  // namespace device
