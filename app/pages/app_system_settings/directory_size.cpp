/*
 * Sums the regular files below a folder and turns the total into display text. The text function
 * looks for the folder on the calling thread, then hands the walk to the pool and awaits it. A
 * failure during the walk voids the whole total instead of giving a partial one.
 */
#include "pages/app_system_settings/directory_size.h"

#include <filesystem>
#include <functional>
#include <system_error>
#include <vector>

#include "pages/app_system_settings/storage_texts.h"
#include "core/pool_task.h"
#include "translations/tr.h"

namespace pages::system_settings {

namespace fs = std::filesystem;

std::optional<int64_t> directoryBytes(const std::string& folder) {
  std::error_code error;
  if (folder.empty() || !fs::is_directory(folder, error)) return 0;
  int64_t total = 0;
  std::vector<fs::path> pending{fs::path(folder)};
  while (!pending.empty()) {
    const fs::path current = std::move(pending.back());
    pending.pop_back();
    fs::directory_iterator it(current, fs::directory_options::none, error);
    if (error) return std::nullopt;
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
      // symlink_status describes the link itself, so a linked folder matches neither branch below
      // and adds nothing.
      const fs::file_status status = it->symlink_status(error);
      if (error) return std::nullopt;
      if (fs::is_directory(status)) {
        pending.push_back(it->path());
      } else if (fs::is_regular_file(status)) {
        const auto size = it->file_size(error);
        if (error) return std::nullopt;
        total += static_cast<int64_t>(size);
      }
    }
    // A failed increment makes the iterator equal to the end, so the loop stops as if finished;
    // only this check tells the two apart.
    if (error) return std::nullopt;
  }
  return total;
}

namespace {

// The listing is made outside the coroutine: g++ 12 frees a coroutine parameter that a
// lambda inside the coroutine captured twice.
QCoro::Task<QString> sizeTextOfListing(bool missing, std::function<std::optional<int64_t>()> listing) {
  if (missing) co_return QStringLiteral("0 MB");
  const std::optional<std::optional<int64_t>> bytes =
      co_await core::runOnPool<std::optional<int64_t>>("directory size", std::move(listing));
  if (!bytes || !*bytes) co_return shell::trKey("计算错误");
  co_return sizeText(**bytes);
}

}  // namespace

QCoro::Task<QString> directorySizeText(std::string folder) {
  std::error_code error;
  // Decided before the lambda below moves `folder` away.
  const bool missing = folder.empty() || !fs::is_directory(folder, error);
  return sizeTextOfListing(missing, [folder = std::move(folder)] { return directoryBytes(folder); });
}

}  // namespace pages::system_settings
