/*
 * Walks the recording cache on disk and reports which days hold recordings and where one recording
 * lies. The folder walk collects a folder's entries, and the day scan and the file look-up both
 * filter that list by entry type and by name. File system errors travel as error codes turned into
 * failed results, so a folder that cannot be read differs from one that is absent. The functions
 * build paths from ids and names as given, so callers check those with the plain-name test first.
 * The presence code at the end reads day lists already held in the state and does not touch the
 * disk.
 */
#include "widgets/device_list/record_cache_scan.h"

#include <QDir>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/day_text.h"
#include "widgets/device_list/app_device_state.h"
#include "widgets/services/video_cell_maps.h"

namespace widgets::record_cache {
namespace {

namespace fs = std::filesystem;

// Empty text is refused, because all_of alone would accept it. The range test admits ASCII digits
// and does not depend on the locale.
bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

fs::path pathOf(const QString& path) { return fs::path(path.toStdString()); }

QString joined(const QString& folder, const std::string& name) {
  return QDir(folder).filePath(QString::fromStdString(name));
}

// The entries of a folder, links not followed; an error when it cannot be listed.
core::Result<std::vector<fs::directory_entry>> listed(const fs::path& folder) {
  std::error_code error;
  std::vector<fs::directory_entry> entries;
  fs::directory_iterator it(folder, error);
  // Both the constructor and increment report through the error code instead of throwing. An error
  // midway drops the entries gathered so far, so a caller does not take a partial list for a whole
  // one.
  for (; !error && it != fs::directory_iterator(); it.increment(error)) entries.push_back(*it);
  if (error) return core::Result<std::vector<fs::directory_entry>>::failure(error.category().name(), error.message());
  return core::Result<std::vector<fs::directory_entry>>::success(std::move(entries));
}

bool isPlainFolder(const fs::directory_entry& entry) {
  std::error_code error;
  // symlink_status describes the link itself, so a link to a folder is not taken for a folder.
  return entry.symlink_status(error).type() == fs::file_type::directory && !error;
}

bool isPlainFile(const fs::directory_entry& entry) {
  std::error_code error;
  return entry.symlink_status(error).type() == fs::file_type::regular && !error;
}

}  // namespace

bool isPlainName(std::string_view name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  // The explicit length 3 keeps the NUL in the set; built from the bare literal, the view would
  // end before it.
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// The size test comes first because name[14] and the length subtraction below rely on it.
// "20240131120000_5.mp4.kq" has 23 characters, the least for a device recording, and leaves one
// digit (23 - 15 - 7) to check. As a cloud name it also ends in ".kq", but the middle is then
// "5.mp4", which is not all digits, so the kinds stay apart.
bool isCachedRecordingName(std::string_view name, bool cloud) {
  const std::string_view tail = cloud ? ".kq" : ".mp4.kq";
  if (name.size() < 14 + 2 + tail.size() || !allDigits(name.substr(0, 14)) || name[14] != '_') return false;
  if (!name.ends_with(tail)) return false;
  return allDigits(name.substr(15, name.size() - 15 - tail.size()));
}

core::Result<std::optional<std::vector<std::string>>> cachedDays(const QString& cacheDir, const std::string& id,
                                                                 bool cloud) {
  using Answer = core::Result<std::optional<std::vector<std::string>>>;
  const fs::path device = pathOf(joined(cacheDir, id));
  std::error_code error;
  // An absent device folder is a success holding none, which callers can tell from an empty list:
  // a folder without recordings of the kind.
  if (!fs::exists(device, error)) return error ? Answer::failure("stat", error.message()) : Answer::success(std::nullopt);
  auto days = listed(device);
  if (!days.ok()) return Answer::failure(days.errorCode, days.errorMessage);
  std::vector<std::string> found;
  for (const auto& day : *days.value) {
    const std::string name = day.path().filename().string();
    if (!isPlainFolder(day) || !core::isDayText(name)) continue;
    auto files = listed(day.path());
    // One day folder that cannot be listed fails the whole scan, so the answer does not silently
    // lack a day.
    if (!files.ok()) return Answer::failure(files.errorCode, files.errorMessage);
    const bool holds = std::any_of(files.value->begin(), files.value->end(), [cloud](const fs::directory_entry& file) {
      return isPlainFile(file) && isCachedRecordingName(file.path().filename().string(), cloud);
    });
    if (holds) found.push_back(name);
  }
  return Answer::success(std::move(found));
}

std::string lastComponent(const std::string& path) {
  // Trailing separators are skipped first: for "a/b//" the end is index 2 and the start index 2,
  // giving "b". A path of separators alone gives an empty name.
  const size_t end = path.find_last_not_of("/\\");
  if (end == std::string::npos) return {};
  const size_t start = path.find_last_of("/\\", end);
  return path.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

std::string withoutKq(const std::string& name) {
  if (name.size() < 3) return name;
  const std::string tail = name.substr(name.size() - 3);
  const bool kq = tail[0] == '.' && (tail[1] == 'k' || tail[1] == 'K') && (tail[2] == 'q' || tail[2] == 'Q');
  return kq ? name.substr(0, name.size() - 3) : name;
}

// Tries the exact name first and lists the folder when that fails. A missing day folder gives
// none, not an error.
core::Result<std::optional<QString>> findCachedFile(const QString& cacheDir, const std::string& id,
                                                    const std::string& file) {
  using Answer = core::Result<std::optional<QString>>;
  const QString dayFolder = joined(joined(cacheDir, id), file.substr(0, 8));
  const QString direct = joined(dayFolder, file);
  std::error_code error;
  if (fs::is_regular_file(pathOf(direct), error)) return Answer::success(direct);
  if (!fs::is_directory(pathOf(dayFolder), error)) return Answer::success(std::nullopt);
  auto files = listed(pathOf(dayFolder));
  if (!files.ok()) return Answer::failure(files.errorCode, files.errorMessage);
  // Both sides lose their ".kq" before comparing, so "20240131120000_5.mp4" finds
  // "20240131120000_5.mp4.kq". The first match in listing order wins, and its real name on disk is
  // returned.
  const std::string match = withoutKq(file);
  for (const auto& entry : *files.value) {
    const std::string name = entry.path().filename().string();
    if (isPlainFile(entry) && withoutKq(name) == match) return Answer::success(joined(dayFolder, name));
  }
  return Answer::success(std::nullopt);
}

// The order matters: an id with both kinds of days gets the code for recordings, not the
// local-only one. Days cached from the cloud have no part in it.
std::optional<int> presenceFromDays(const AppDeviceState& state, const std::string& id) {
  const auto nonEmpty = [&id](const DayTextMap& map) {
    const auto found = map.find(id);
    return found != map.end() && !found->second.empty();
  };
  if (nonEmpty(state.listDates)) return kRecordPresenceRecordings;
  if (nonEmpty(state.listDatesLocal)) return kRecordPresenceLocalOnly;
  return std::nullopt;
}

}  // namespace widgets::record_cache
