// Downloads one cloud preset picture to its local file: https only (plain http only
// when `allowPlainHttp` is set, for tests), at most `maxBytes`, and the file is
// written, atomically, only when the body decodes as a JPEG. A failure leaves the
// previous file as it was.
#pragma once

#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

namespace pages {

struct PresetPictureDownload {
  // (received bytes, total bytes) once the body is in.
  using Progress = std::function<void(int64_t received, int64_t total)>;
  static inline bool allowPlainHttp = false;
  static constexpr int64_t maxBytes = 4 * 1024 * 1024;
};

// True when the picture was written to `path`.
QCoro::Task<bool> downloadFileBytes(PresetPictureDownload::Progress progress, QString path, std::string url);

}  // namespace pages
