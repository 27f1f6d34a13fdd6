// The names both ends of page share put on mDNS: a sender announces the instance
// "Torvik-" + the first 8 characters of its sender id under the service type, with a TXT
// record of exactly the four keys below; a receiver browses for the same type.
#pragma once

#include <string>
#include <string_view>

namespace page_share::mdns {

inline constexpr std::string_view kServiceType = "_torvikshare._tcp";
inline constexpr std::string_view kInstancePrefix = "Torvik-";
inline constexpr std::size_t kInstanceSenderCharacters = 8;

inline constexpr std::string_view kTxtVersion = "v";
inline constexpr std::string_view kTxtSender = "sender";
inline constexpr std::string_view kTxtKey = "key";
inline constexpr std::string_view kTxtPath = "path";

inline constexpr std::string_view kProtocolVersion = "1";
inline constexpr std::string_view kServicePath = "/page-share/v1";

inline std::string instanceNameFor(std::string_view senderId) {
  return std::string(kInstancePrefix) + std::string(senderId.substr(0, kInstanceSenderCharacters));
}

}  // namespace page_share::mdns
