#include "widgets/file_panel/file_panel_texts.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "translations/tr.h"

namespace widgets::file_panel_texts {

QString formatTime(int seconds) {
  const int s = std::max(0, seconds);
  return QStringLiteral("%1:%2:%3")
      .arg(s / 3600, 2, 10, QLatin1Char('0'))
      .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString formatDuration(int seconds) {
  if (seconds < 60) return QStringLiteral("%1s").arg(seconds);
  if (seconds < 3600) return QStringLiteral("%1m").arg(seconds / 60);
  const int minutes = seconds % 3600 / 60;
  QString text = QStringLiteral("%1h").arg(seconds / 3600);
  if (minutes >= 1) text += QStringLiteral("%1m").arg(minutes);
  return text;
}

QString formatBytes(int64_t bytes) {
  if (bytes <= 0) return QStringLiteral("0 B");
  static constexpr std::array<const char*, 4> kUnits{"B", "KB", "MB", "GB"};
  double value = static_cast<double>(bytes);
  size_t unit = 0;
  while (value >= 1024 && unit < kUnits.size() - 1) {
    value /= 1024;
    ++unit;
  }
  const int decimals = unit == 0 || value >= 100 ? 0 : 1;
  return QStringLiteral("%1 %2").arg(value, 0, 'f', decimals).arg(QLatin1String(kUnits[unit]));
}

QString cacheProgressText(double progress) {
  if (progress >= 0.999) {
    return shell::trKey("缓存中") + QStringLiteral(" 99%, ") + shell::trKey("文件正在缓存,请稍候");
  }
  const int percent = static_cast<int>(std::floor(std::clamp(progress, 0.0, 0.99) * 100));
  if (percent < 1) return shell::trKey("缓存中");
  return shell::trKey("缓存中") + QStringLiteral(" %1%").arg(percent);
}

QString fileTypeLabel(int fileType) {
  switch (fileType) {
    case 1: return shell::trKey("报警");
    case 2: return shell::trKey("侦测");
    case 3: return shell::trKey("录制");
    default: return shell::trKey("普通");
  }
}

}  // namespace widgets::file_panel_texts
