// The on-disk cache of pictures of alarm messages of low-power devices with a memory
// card: <documents root>/<user id or 0>/low_power_tf_message_cache, its "index.json"
// and the "lptf_" picture files. This provider only prunes it: entries older than 4
// days, entries of a device-day the cloud answered whose message is gone, and
// unreferenced "lptf_" files older than 4 days. It never acts outside that folder.
#pragma once

#include <QCoroTask>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "core/result.h"
#include "model/interface/i_small_providers.h"

namespace model {

class LowPowerTfCacheProvider final : public ILowPowerTfCacheProvider {
 public:
  // The cache folder of the signed-in user, created when missing; none when it cannot
  // be made (or the user id cannot name a folder).
  static std::optional<std::filesystem::path> getCacheDirectory();

  QCoro::Task<core::Result<>> cleanInvalidCache(std::vector<std::shared_ptr<MessageModel>> messages,
                                                std::set<std::string> deviceDays) override;

  // The pruning itself, on a given folder (tests, tools).
  static core::Result<> cleanFolder(const std::filesystem::path& folder, const std::set<std::string>& liveKeys,
                                    const std::set<std::string>& deviceDays);

 private:
  static std::filesystem::path _indexFile(const std::filesystem::path& folder);
  static nlohmann::json _loadIndex(const std::filesystem::path& folder);
  static core::Result<> _saveIndex(const std::filesystem::path& folder, const nlohmann::json& index);
  static core::Result<> _deleteCacheFiles(const std::filesystem::path& folder, const nlohmann::json& entry);
  static core::Result<> _cleanOrphanCacheFiles(const std::filesystem::path& folder, const nlohmann::json& index);
};

}  // namespace model
