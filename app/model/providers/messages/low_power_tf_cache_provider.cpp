/*
 * Prunes the picture cache folder of the current user. The live message keys are collected first,
 * then expired index entries are dropped together with their pictures, the shortened index is
 * saved, and at last old pictures that no remaining entry names are removed. That order matters,
 * because the last step works from the index left by the earlier ones. The index is read from and
 * written to disk here, while the choice of expired keys is left to low_power_index. Failures come
 * back as results with the code "cacheFailed".
 */
#include "model/providers/messages/low_power_tf_cache_provider.h"

#include <QFile>
#include <QSaveFile>
#include <chrono>
#include <system_error>

#include "core/clock.h"
#include "device/basis_device.h"
#include "logging/kq_log.h"
#include "model/providers/messages/low_power_index.h"
#include "model/records/message_model.h"
#include "platform/user_manager.h"
#include "stores/key_parts.h"

namespace model {

namespace low_power_cache {

namespace fs = std::filesystem;

constexpr const char* kFolderName = "low_power_tf_message_cache";
constexpr const char* kPictureMark = "lptf_";

core::Result<> failure(const std::string& message) { return core::Result<>::failure("cacheFailed", message); }

// Only text counts here: a filePath stored as a number reads as empty, and the entry then names no
// file.
std::string textOf(const nlohmann::json& entry, const char* key) {
  const auto found = entry.find(key);
  return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A plain file (not a link) directly in `folder`.
bool isPlainFile(const fs::directory_entry& entry) {
  // symlink_status does not follow links, so a link with a picture name is not listed and
  // therefore not deleted.
  std::error_code error;
  return entry.symlink_status(error).type() == fs::file_type::regular && !error;
}

int64_t modifiedMs(const fs::directory_entry& entry, std::error_code& error) {
  const auto written = entry.last_write_time(error);
  if (error) return 0;
  // File times use a clock with its own epoch; without this conversion they could not be compared
  // with the cut-off, which counts from the Unix epoch.
  const auto system = fs::file_time_type::clock::to_sys(written);
  return std::chrono::duration_cast<std::chrono::milliseconds>(system.time_since_epoch()).count();
}

// The plain files of the folder whose names hold "lptf_"; none when it cannot be listed.
std::optional<std::vector<fs::path>> plainPictures(const fs::path& folder) {
  std::error_code error;
  fs::directory_iterator listing(folder, error);
  if (error) return std::nullopt;
  // The paths are gathered before they are returned, so callers delete files only after the
  // listing is finished.
  std::vector<fs::path> files;
  for (const fs::directory_entry& file : listing)
    if (isPlainFile(file) && file.path().filename().string().find(kPictureMark) != std::string::npos)
      files.push_back(file.path());
  return files;
}

}  // namespace low_power_cache

using namespace low_power_cache;

std::optional<fs::path> LowPowerTfCacheProvider::getCacheDirectory() {
  const auto user = platform::UserManager::getInstance().currentUser();
  const std::string owner = user ? std::to_string(user->id) : "0";
  // The owner text becomes a folder name, so it is checked before it joins the path.
  if (!stores::isValidKeyPart(owner)) return std::nullopt;
  const fs::path folder = device::BasisDevice::documentsRoot() / owner / kFolderName;
  std::error_code error;
  // A folder that already exists is no error here, so repeated calls give the same path.
  fs::create_directories(folder, error);
  if (error) return std::nullopt;
  return folder;
}

QCoro::Task<core::Result<>> LowPowerTfCacheProvider::cleanInvalidCache(
    std::vector<std::shared_ptr<MessageModel>> messages, std::set<std::string> deviceDays) {
  const auto folder = getCacheDirectory();
  if (!folder) co_return failure("the cache folder cannot be made");
  // Null messages are skipped. With an empty list, each entry of a listed device-day loses its
  // protection.
  std::set<std::string> liveKeys;
  for (const auto& message : messages)
    if (message) liveKeys.insert(message->key);
  co_return cleanFolder(*folder, liveKeys, deviceDays);
}

core::Result<> LowPowerTfCacheProvider::cleanFolder(const fs::path& folder, const std::set<std::string>& liveKeys,
                                                    const std::set<std::string>& deviceDays) {
  nlohmann::json index = _loadIndex(folder);
  if (!index.empty()) {
    const int64_t cutoff = core::Clock::instance().nowMsSinceEpoch() - low_power_index::kKeepMs;
    const auto removed = low_power_index::expiredKeys(index, liveKeys, deviceDays, cutoff);
    if (!removed.empty()) {
      for (const std::string& key : removed) {
        // The entry is copied because erasing the key destroys the original, and its file names
        // are still needed below.
        const nlohmann::json entry = index[key];
        index.erase(key);
        if (entry.is_object()) {
          const auto deleted = _deleteCacheFiles(folder, entry);
          // Returning before the save leaves the index on disk as it was, so the next run finds
          // the same entries and tries again.
          if (!deleted) return deleted;
        }
      }
      const auto saved = _saveIndex(folder, index);
      if (!saved) return saved;
      KQLog::file("cleanInvalidCache removed " + std::to_string(removed.size()) + " entries", "MES");
    }
  }
  // This runs even if no entry expired or the index is empty; with an empty index, each old
  // "lptf_" file counts as unreferenced.
  return _cleanOrphanCacheFiles(folder, index);
}

fs::path LowPowerTfCacheProvider::_indexFile(const fs::path& folder) { return folder / "index.json"; }

nlohmann::json LowPowerTfCacheProvider::_loadIndex(const fs::path& folder) {
  QFile file(QString::fromStdString(_indexFile(folder).string()));
  // The size is checked before reading, so an oversized file is not loaded into memory. A missing
  // or unreadable file gives the same empty object as a broken one.
  if (!file.exists() || file.size() > static_cast<qint64>(low_power_index::kMaxIndexBytes) ||
      !file.open(QIODevice::ReadOnly))
    return nlohmann::json::object();
  const QByteArray bytes = file.readAll();
  return low_power_index::parseIndex(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

core::Result<> LowPowerTfCacheProvider::_saveIndex(const fs::path& folder, const nlohmann::json& index) {
  std::error_code error;
  fs::create_directories(_indexFile(folder).parent_path(), error);
  if (error) return failure("the index folder cannot be made: " + error.message());
  // QSaveFile writes to a temporary file and replaces the index only on commit, so a failed write
  // leaves the previous index in place.
  QSaveFile file(QString::fromStdString(_indexFile(folder).string()));
  // With the replace handler, invalid UTF-8 in a value is substituted; the default handler would
  // throw.
  const std::string text = index.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) || !file.commit())
    return failure("the index cannot be written: " + file.errorString().toStdString());
  return core::Result<>::success();
}

core::Result<> LowPowerTfCacheProvider::_deleteCacheFiles(const fs::path& folder, const nlohmann::json& entry) {
  const std::string filePath = textOf(entry, "filePath");
  if (filePath.empty()) return core::Result<>::success();
  std::error_code error;
  const fs::path cacheFolder = fs::weakly_canonical(folder, error);
  if (error) return failure("the cache folder cannot be resolved: " + error.message());
  // Dot segments are folded in the text first: /c/x/../lptf_1.jpg becomes /c/lptf_1.jpg, and its
  // parent /c is what gets compared.
  const fs::path target = fs::path(filePath).lexically_normal();
  const fs::path holder = fs::weakly_canonical(target.parent_path(), error);
  // Only files of the cache folder itself: an index entry never names anything else.
  if (error || holder != cacheFolder) {
    KQLog::file("cleanInvalidCache ignores an entry outside the cache folder", "MES");
    return core::Result<>::success();
  }
  const std::string part = textOf(entry, "cacheFileName");
  // A one-character part such as "l" would match each picture name, so shorter parts are ignored
  // and only the exact file name counts.
  const bool byPart = part.size() >= 2;
  const auto files = plainPictures(cacheFolder);
  if (!files) return failure("the cache folder cannot be listed");
  for (const fs::path& file : *files) {
    const std::string name = file.filename().string();
    if (file.filename() == target.filename() || (byPart && name.find(part) != std::string::npos)) {
      std::error_code ignored;
      // A file that cannot be removed does not stop the pruning. Once its entry is gone it is
      // unreferenced, and a later orphan pass can take it.
      fs::remove(file, ignored);
    }
  }
  return core::Result<>::success();
}

core::Result<> LowPowerTfCacheProvider::_cleanOrphanCacheFiles(const fs::path& folder, const nlohmann::json& index) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) return core::Result<>::success();
  // Both this folder and the referenced paths are resolved, so the same file compares equal even
  // if the index reached it through a link.
  const fs::path cacheFolder = fs::weakly_canonical(folder, error);
  if (error) return failure("the cache folder cannot be resolved: " + error.message());
  std::set<fs::path> referenced;
  for (const auto& [key, entry] : index.items()) {
    if (!entry.is_object()) continue;
    const std::string filePath = textOf(entry, "filePath");
    if (filePath.empty()) continue;
    const fs::path path = fs::weakly_canonical(fs::path(filePath), error);
    if (error) continue;
    referenced.insert(path);
    // The index may name a picture without its extension: an entry for /c/lptf_1 also protects
    // /c/lptf_1.jpg.
    referenced.insert(fs::path(path.string() + ".jpg"));
  }
  const int64_t cutoff = core::Clock::instance().nowMsSinceEpoch() - low_power_index::kKeepMs;
  const auto files = plainPictures(cacheFolder);
  if (!files) return failure("the cache folder cannot be listed");
  for (const fs::path& file : *files) {
    if (referenced.contains(file)) continue;
    std::error_code timeError;
    const int64_t modified = modifiedMs(fs::directory_entry(file), timeError);
    // An unreferenced file stays if its time cannot be read or if it was modified within the last
    // four days.
    if (timeError || modified >= cutoff) continue;
    std::error_code ignored;
    fs::remove(file, ignored);
  }
  return core::Result<>::success();
}

}  // namespace model
