// Preference keys of the signed-in user's record and the per-user account values.
// Per-user keys are the user id as decimal text followed by a suffix.
#pragma once

#include <string>
#include <string_view>

namespace platform::userpref {

inline constexpr std::string_view kUser = "user";               // protected JSON of UserInfo
inline constexpr std::string_view kNewsMapPrefix = "newsMap_";  // + user id: JSON object text → integer
inline constexpr std::string_view kLastLoginType = "last_login_type";
inline constexpr std::string_view kLastLoginTypeValue = "account_password";

inline constexpr std::string_view kAppP2pTime = "_appp2pTime";                                        // integer
inline constexpr std::string_view kAppP2pToken = "_appp2pToken";                                      // text, protected
inline constexpr std::string_view kAppP2pHost = "_appp2pHost";                                        // text
inline constexpr std::string_view kQiniuTime = "_qiniuTime";                                          // integer
inline constexpr std::string_view kQiniuToken = "_qiniuToken";                                        // text, protected
inline constexpr std::string_view kRegisterTimestamp = "_user_register_timestamp";                    // text
inline constexpr std::string_view kCloudVipUserFlag = "_cloudVipUserFlag";                            // bool
inline constexpr std::string_view kReceivedNewAccountMessageFlag = "_receivedNewAccountMessageFlag";  // bool
inline constexpr std::string_view kAppUpdate = "_appUpdate";                                          // text
inline constexpr std::string_view kAppAllPush = "_app_all_push";  // only ever removed

inline std::string perUser(std::string_view uid, std::string_view suffix) {
  return std::string(uid) + std::string(suffix);
}

}  // namespace platform::userpref
