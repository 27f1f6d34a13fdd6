// The replay file panel's formatters and its fixed texts.
#pragma once

#include <QString>
#include <cstdint>

namespace widgets::file_panel_texts {

// 3725 → "01:02:05".
QString formatTime(int seconds);
// 59 → "59s", 119 → "1m", 3600 → "1h", 3725 → "1h2m".
QString formatDuration(int seconds);
// 512 → "512 B", 1536 → "1.5 KB", 153600 → "150 KB"; at most "GB".
QString formatBytes(int64_t bytes);
// "缓存中", "缓存中 50%", or the waiting text at 0.999 and above; translated.
QString cacheProgressText(double progress);
// 1 "报警", 2 "侦测", 3 "录制", else "普通"; translated.
QString fileTypeLabel(int fileType);

}  // namespace widgets::file_panel_texts
