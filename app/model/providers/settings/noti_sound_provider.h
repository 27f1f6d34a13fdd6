// NotiSoundProvider: the public sound library per language, the user's own sounds, and
// uploading a sound file of the user's (a token from the cloud, then a multipart upload).
#pragma once

#include "model/interface/i_small_providers.h"

namespace model {

namespace noti_sound_provider {
// Whether an upload address the cloud names is https with a host.
bool isHttpsAddress(const std::string& address);
}  // namespace noti_sound_provider

class NotiSoundProvider : public INotiSoundProvider {
 public:
  QCoro::Task<std::optional<JsonMap>> getLocalSoundFile(std::string language) override;
  QCoro::Task<std::optional<JsonList>> getCustomeSoundFile(std::string userId, std::string authKey) override;
  // Token, then upload to the https address it names; false without a token (any
  // answer other than 200) or for any other address.
  QCoro::Task<bool> uploadCustomeSoundFile(std::string userId, std::string authKey, std::string filePath,
                                           std::string fileName) override;
  // A map with "url" and "access_token", or none.
  QCoro::Task<std::optional<JsonMap>> getSoundToken(std::string userId, std::string authKey, std::string fileName,
                                                    std::string saveTime);
  QCoro::Task<bool> uploadSoundFile(std::string url, std::string accessToken, std::string filePath,
                                    std::string fileName);
};

}  // namespace model
