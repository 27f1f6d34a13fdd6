#include "ai_command/ai_command_logger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <stdexcept>

#include "core/json_util.h"
#include "logging/kq_log.h"

namespace ai_command {

AiCommandLogger::AiCommandLogger(std::function<QString()> appDataPath, int64_t maxFileSize)
    : appDataPath_(std::move(appDataPath)), maxFileSize_(maxFileSize) {}

int64_t AiCommandLogger::defaultMaxFileSize() { return kKQLogMaxFileSize; }

void AiCommandLogger::putRawText(OrderedJson& details, const std::string& raw) {
  if (raw.size() <= kRawPrefixBytes) {
    details["raw"] = raw;
    return;
  }
  size_t cut = kRawPrefixBytes;
  // Back to the start of a UTF-8 sequence (continuation bytes are 10xxxxxx).
  while (cut > 0 && (static_cast<unsigned char>(raw[cut]) & 0xC0) == 0x80) --cut;
  details["raw"] = raw.substr(0, cut);
  details["rawBytes"] = raw.size();
}

QString AiCommandLogger::fileNameFor(const QDate& date) {
  return QStringLiteral("AiCommand-%1-%2-%3.log")
      .arg(date.year())
      .arg(date.month(), 2, 10, QLatin1Char('0'))
      .arg(date.day(), 2, 10, QLatin1Char('0'));
}

std::string AiCommandLogger::timeText(core::PreciseTime time) {
  const int64_t micros = time.time_since_epoch().count();
  const int64_t millis = micros >= 0 ? micros / 1000 : (micros - 999) / 1000;
  const auto rest = static_cast<int>(micros - millis * 1000);
  std::string text = QDateTime::fromMSecsSinceEpoch(millis).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString();
  if (rest != 0) text += QStringLiteral("%1").arg(rest, 3, 10, QLatin1Char('0')).toStdString();
  return text;
}

void AiCommandLogger::ensureInitialized() {
  if (logFile_) return;
  const QString appData = appDataPath_ ? appDataPath_() : QString();
  if (appData.isEmpty()) throw std::runtime_error("no application-data folder for the AI command log");
  const QString folder = appData + QStringLiteral("/KQLog/AiCommand");
  if (!QDir().mkpath(folder)) throw std::runtime_error("cannot make " + folder.toStdString());
  logFile_ = folder + QLatin1Char('/') + fileNameFor(core::Clock::instance().now().date());
}

void AiCommandLogger::write(const OrderedJson& details, const std::string& message, const std::string& requestId,
                            const std::string& stage) {
  ensureInitialized();
  OrderedJson line = OrderedJson::object();
  line["time"] = timeText(core::Clock::instance().preciseNow());
  line["requestId"] = requestId;
  line["stage"] = stage;
  line["message"] = message;
  line["details"] = details.is_object() ? details : OrderedJson::object();
  const QByteArray bytes = QByteArray::fromStdString(core::json::dump(line) + "\n");
  QFile file(*logFile_);
  // Past the limit the file starts again empty, as the app's log does.
  const bool restart = file.size() + bytes.size() > maxFileSize_;
  const QIODevice::OpenMode mode = restart ? QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered
                                           : QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered;
  if (!file.open(mode)) {
    throw std::runtime_error("cannot open " + logFile_->toStdString() + ": " + file.errorString().toStdString());
  }
  if (file.write(bytes) != bytes.size() || !file.flush()) {
    throw std::runtime_error("cannot write " + logFile_->toStdString() + ": " + file.errorString().toStdString());
  }
}

std::optional<std::string> AiCommandLogger::currentLogPath() const {
  if (!logFile_) return std::nullopt;
  return logFile_->toStdString();
}

}  // namespace ai_command
