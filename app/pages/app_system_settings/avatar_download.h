// The avatar picture at the account's cloud address. The address comes from the cloud:
// only http and https addresses are fetched, the answer is capped before it is read,
// a transfer that did not end is a failure, and a picture larger than the cap on its
// sides is refused before it is decoded.
#pragma once

#include <QCoroTask>
#include <QImage>
#include <cstdint>
#include <optional>
#include <string>

namespace pages::system_settings {

inline constexpr int64_t kMaxAvatarDownloadBytes = 2 * 1024 * 1024;
inline constexpr int kMaxAvatarSide = 4096;

// Whether `address` is one the avatar may be fetched from (http or https with a host).
bool isFetchableAvatarAddress(const std::string& address);

// The picture, or none when the address is refused, the fetch fails or the bytes are
// no picture within the caps.
QCoro::Task<std::optional<QImage>> fetchAvatar(std::string address);

}  // namespace pages::system_settings
