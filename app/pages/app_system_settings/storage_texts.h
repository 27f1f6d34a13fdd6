// The texts of the storage folders: a folder's size ("512.00 B", "1.50 MB"), the byte
// text of the migration question ("512 B", "1.50 KB") and the migration's progress.
#pragma once

#include <QString>
#include <cstdint>

#include "services/storage/storage_types.h"

namespace pages::system_settings {

QString sizeText(int64_t bytes);
QString byteText(int64_t bytes);

// Moved bytes over total bytes, else moved files over total files, else 0; within 0…1.
double progressFraction(const services::AppStorageMigrationProgress& progress);
// "正在移动文件 42% (3/7)" (the words translated).
QString progressText(const services::AppStorageMigrationProgress& progress);

// The toast of a folder operation that failed for this reason.
QString failureReasonText(services::AppStorageDirectoryFailureReason reason);

}  // namespace pages::system_settings
