/*
 * Takes file names and extensions out of path texts and gives each path text one lasting form to
 * compare by. For a path that comes in, the order is unseen, then resolvedForms on another thread,
 * then remember; normalize afterwards finds the form in the cache. resolvedForms is static and
 * leaves the cache alone, so the cache itself needs no lock.
 */
#include "file_player/file_player_paths.h"

#include <QDir>
#include <QFileInfo>

namespace file_player {

const QStringList& videoExtensions() {
  static const QStringList list{"mp4", "m4v", "mov", "avi", "mkv", "wmv", "flv", "ts", "webm", "3gp", "kq"};
  return list;
}

const QStringList& imageExtensions() {
  static const QStringList list{"jpg", "jpeg", "png", "bmp", "gif", "webp"};
  return list;
}

QString fileNameOf(const QString& path) {
  QString text = path;
  text.replace(QLatin1Char('\\'), QLatin1Char('/'));
  while (text.size() > 1 && text.endsWith(QLatin1Char('/'))) text.chop(1);
  const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
  // "/v/a.mp4/" gives "a.mp4", and "/" alone gives an empty name.
  return slash < 0 ? text : text.mid(slash + 1);
}

QString fileExtOf(const QString& path) {
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : path.mid(dot + 1).toLower();
}

bool hasVideoExtension(const QString& path) { return videoExtensions().contains(fileExtOf(path)); }
bool hasImageExtension(const QString& path) { return imageExtensions().contains(fileExtOf(path)); }

namespace {

// Also takes out "." and ".." by text alone: "/v/../a.mp4" becomes "/a.mp4".
QString absoluteOf(const QString& text) { return QDir::cleanPath(QDir::current().absoluteFilePath(text)); }

}  // namespace

QString FilePlayerPaths::normalize(const QString& path) {
  const QString text = path.trimmed();
  if (text.isEmpty()) return {};
  if (const auto found = cache_.constFind(text); found != cache_.constEnd()) return *found;
  const QString normalized = absoluteOf(text);
  // From here on this form stays: a later remember for the same text changes nothing.
  cache_.insert(text, normalized);
  return normalized;
}

QStringList FilePlayerPaths::unseen(const QStringList& texts) const {
  QStringList fresh;
  for (const QString& path : texts) {
    const QString text = path.trimmed();
    if (!text.isEmpty() && !cache_.contains(text) && !fresh.contains(text)) fresh << text;
  }
  return fresh;
}

QStringList FilePlayerPaths::resolvedForms(const QStringList& texts) {
  QStringList forms;
  for (const QString& text : texts) {
    const QString absolute = absoluteOf(text);
    // Empty when the file does not exist.
    const QString real = QFileInfo(absolute).canonicalFilePath();
    // Adds exactly one form per text, in order, so the caller can pair them by index.
    forms << (real.isEmpty() ? absolute : real);
  }
  return forms;
}

void FilePlayerPaths::remember(const QString& text, const QString& form) {
  // The first form wins, so keys already made from it go on matching.
  if (!cache_.contains(text)) cache_.insert(text, form);
}

QString FilePlayerPaths::identityKeyOfNormalized(const QString& normalized) {
  QString key = normalized;
  key.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return key;
}

}  // namespace file_player
