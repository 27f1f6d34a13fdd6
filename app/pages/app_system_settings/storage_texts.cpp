/*
 * Formats byte counts in 1024-based units, reduces a migration's counters to one fraction and maps
 * failure reasons to translated sentences. sizeText and byteText share scaled() and differ only
 * below 1024 bytes, where one shows two decimals and the other none.
 */
#include "pages/app_system_settings/storage_texts.h"

#include <algorithm>
#include <cmath>

#include "translations/tr.h"

namespace pages::system_settings {

namespace {

constexpr double kKb = 1024.0, kMb = 1048576.0, kGb = 1073741824.0;

// Both callers handle less than 1024 bytes themselves. The unit is chosen from the raw count,
// before rounding, so 1048575 bytes reads "1024.00 KB" and one byte more reads "1.00 MB".
QString scaled(int64_t bytes) {
  const auto b = static_cast<double>(bytes);
  if (b < kMb) return QString::number(b / kKb, 'f', 2) + QStringLiteral(" KB");
  if (b < kGb) return QString::number(b / kMb, 'f', 2) + QStringLiteral(" MB");
  return QString::number(b / kGb, 'f', 2) + QStringLiteral(" GB");
}

}  // namespace

QString sizeText(int64_t bytes) {
  if (bytes < 1024) return QString::number(static_cast<double>(bytes), 'f', 2) + QStringLiteral(" B");
  return scaled(bytes);
}

QString byteText(int64_t bytes) {
  if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" B");
  return scaled(bytes);
}

double progressFraction(const services::AppStorageMigrationProgress& progress) {
  double fraction = 0;
  if (progress.totalBytes >= 1)
    fraction = static_cast<double>(progress.movedBytes) / static_cast<double>(progress.totalBytes);
  else if (progress.totalFiles > 0)
    fraction = static_cast<double>(progress.movedFiles) / static_cast<double>(progress.totalFiles);
  // Keeps the result in range when the moved counter runs past its total.
  return std::clamp(fraction, 0.0, 1.0);
}

QString progressText(const services::AppStorageMigrationProgress& progress) {
  // Rounds to the nearest whole percent: 3 of 7 files without a byte total gives 0.4286 and shows
  // 43, and 99.5 already shows 100.
  const auto percent = static_cast<int>(std::lround(std::clamp(progressFraction(progress) * 100, 0.0, 100.0)));
  return shell::trKey("正在移动文件") + QStringLiteral(" %1% (%2/%3)").arg(percent).arg(progress.movedFiles).arg(progress.totalFiles);
}

QString failureReasonText(services::AppStorageDirectoryFailureReason reason) {
  using Reason = services::AppStorageDirectoryFailureReason;
  switch (reason) {
    case Reason::notFound:
      return shell::trKey("设置失败，目录不存在");
    case Reason::permissionDenied:
      return shell::trKey("设置失败，目录没有读写权限");
    case Reason::inUse:
      return shell::trKey("设置失败，目录或文件正在使用中");
    case Reason::nameConflict:
      return shell::trKey("设置失败，目标目录已存在同名文件或目录，请清理后重试");
    case Reason::unknown:
      break;
  }
  // Reached for the unknown reason and for a value that no case names.
  return shell::trKey("设置失败，请检查目录状态");
}

}  // namespace pages::system_settings
