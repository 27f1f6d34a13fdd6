// NotiSoundProvider: the public sound library per language, the user's own sounds, and
// uploading a sound file of the user's (a token from the cloud, then a multipart upload).
#pragma once

#include "model/interface/i_small_providers.h"

namespace model {

class NotiSoundProvider : public INotiSoundProvider {
 public:
  QCoro::Task<std::optional<JsonMap>> getLocalSoundFile(std::string language) override;
  QCoro::Task<std::optional<JsonList>> getCustomeSoundFile(std::string userId, std::string authKey) override;
  // Token, then upload; false without a token (any answer other than 200).
  QCoro::Task<bool> uploadCustomeSoundFile(std::string userId, std::string authKey, std::string filePath,
                                           std::string fileName) override;
  // A map with "url" and "access_token", or none.
  QCoro::Task<std::optional<JsonMap>> getSoundToken(std::string userId, std::string authKey, std::string fileName,
                                                    std::string saveTime);
  QCoro::Task<bool> uploadSoundFile(std::string url, std::string accessToken, std::string filePath,
                                    std::string fileName);
};

}  // namespace model
