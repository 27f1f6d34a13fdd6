/*
 * Reads a channel number out of a replay path or address by its text alone, without opening
 * anything. The playlist name is tried first, then the path part before "ts".
 */
#include "pages/app_cloud_play/cloud_replay_channel.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace pages::cloud_play {
namespace {

QString lastPathComponent(const std::string& path) {
  static const QRegularExpression separators(QStringLiteral(R"([\\/]+)"));
  const QStringList parts = QString::fromStdString(path).split(separators, Qt::SkipEmptyParts);
  return parts.isEmpty() ? QString() : parts.last();
}

}  // namespace

std::optional<int> uniteM3u8Channel(const std::string& path) {
  // Anchored at the end of the name: "rec_2_1700000000_merged_3.m3u8" gives 2.
  static const QRegularExpression pattern(R"(_(\d+)_(\d{10,13})(?:_merged_\d+)?\.m3u8$)",
                                          QRegularExpression::CaseInsensitiveOption);
  const auto match = pattern.match(lastPathComponent(path));
  if (!match.hasMatch()) return std::nullopt;
  bool ok = false;
  const int channel = match.captured(1).toInt(&ok);
  return ok ? std::optional<int>(channel) : std::nullopt;
}

std::optional<int> cloudPlaybackUrlChannel(const std::string& url) {
  if (const auto unite = uniteM3u8Channel(url)) return unite;
  const QString text = QString::fromStdString(url);
  QStringList parts;
  const QUrl parsed(text, QUrl::StrictMode);  // a Windows path is no address
  if (parsed.isValid() && !parsed.scheme().isEmpty())
    parts = parsed.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
  // Reached for plain paths and for addresses with an empty path; both kinds of slash separate
  // parts.
  if (parts.isEmpty()) {
    static const QRegularExpression separators(QStringLiteral("[/\\\\]+"));
    parts = text.split(separators, Qt::SkipEmptyParts);
  }
  const qsizetype ts = parts.indexOf(QStringLiteral("ts"));
  // Zero means "ts" comes first with no part before it. For "/a/3/ts/x" the index is 2 and part 1
  // gives channel 3; a part that is no int gives none.
  if (ts <= 0) return std::nullopt;
  bool ok = false;
  const int channel = parts[ts - 1].toInt(&ok);
  return ok ? std::optional<int>(channel) : std::nullopt;
}

}  // namespace pages::cloud_play
