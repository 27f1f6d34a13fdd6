/*
 * Turns command-line arguments into an entry file and a playlist. Arguments are first reduced to
 * plain path texts without touching the disk; those are then checked against the file system, and
 * the first playable one becomes the entry. The entry's folder is scanned for files of the same
 * group, and the combined list is sorted with the entry put back in front. The extension tables
 * decide what counts as playable, for named and for scanned files alike.
 */
#include "shell/startup/file_launch_args.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>
#include <array>

namespace shell {
namespace {

constexpr std::array<const char*, 11> kVideoExtensions{".mp4", ".m4v", ".mov", ".avi", ".mkv", ".wmv",
                                                       ".flv", ".ts",  ".webm", ".3gp", ".kq"};
constexpr std::array<const char*, 6> kPictureExtensions{".jpg", ".jpeg", ".png", ".bmp", ".gif", ".webp"};
constexpr std::array<const char*, 2> kValuePrefixes{"--file=", "--open-file="};

template <size_t N>
bool hasExtensionIn(const QString& path, const std::array<const char*, N>& extensions) {
  const QString ext = fileExtension(path);
  return !ext.isEmpty() &&
         std::any_of(extensions.begin(), extensions.end(), [&](const char* e) { return ext == QLatin1String(e); });
}

bool isSupportedFile(const QString& path) { return isSupportedVideo(path) || isSupportedPicture(path); }

QString unquoted(const QString& text) {
  // The size check keeps a lone quote character from being taken as both the opening and the
  // closing quote.
  if (text.size() >= 2 && (text.front() == QLatin1Char('"') || text.front() == QLatin1Char('\'')) &&
      text.back() == text.front())
    return text.mid(1, text.size() - 2);
  return text;
}

// Percent-decoding that fails (empty) on a "%" without two hex digits after it or on
// bytes that are not UTF-8.
QString strictPercentDecode(const QString& text) {
  static const QRegularExpression badEscape(QStringLiteral("%(?![0-9A-Fa-f]{2})"));
  if (text.contains(badEscape)) return {};
  // Stateless makes a UTF-8 sequence cut off at the end of the text count as an error instead of
  // being held back for a next call.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = utf8.decode(QByteArray::fromPercentEncoding(text.toUtf8()));
  return utf8.hasError() ? QString() : decoded;
}

// A "file://" URI as a local path, percent-decoded once more; empty when unreadable.
QString pathFromFileUri(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || !url.isLocalFile()) return {};
  return strictPercentDecode(url.toLocalFile());
}

// Adds the files of `folder` with an extension of the entry's group.
void addFolderFiles(const QString& folder, bool pictures, QStringList& files) {
  // Links found by the scan are left out, whereas a link named by the caller is accepted, because
  // isFile() follows it.
  const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden);
  for (const QFileInfo& info : entries) {
    const QString path = info.absoluteFilePath();
    const bool inGroup = pictures ? isSupportedPicture(path) : isSupportedVideo(path);
    if (inGroup && !files.contains(path)) files << path;
  }
}

}  // namespace

QString fileExtension(const QString& path) {
  // A dot in a folder name counts as well: "/a.b/clip" gives ".b/clip", which matches no table
  // entry and so reads as unsupported.
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : path.mid(dot).toLower();
}

bool isSupportedVideo(const QString& path) { return hasExtensionIn(path, kVideoExtensions); }
bool isSupportedPicture(const QString& path) { return hasExtensionIn(path, kPictureExtensions); }

QStringList normalizeLaunchInputs(const QStringList& args) {
  QStringList paths;
  for (const QString& arg : args) {
    QString text = arg.trimmed();
    if (text.isEmpty()) continue;
    bool isValue = false;
    for (const char* prefix : kValuePrefixes) {
      if (text.startsWith(QLatin1String(prefix))) {
        text = text.mid(int(qstrlen(prefix))).trimmed();
        isValue = true;
        break;
      }
    }
    // This test comes after the prefix loop, which would otherwise lose its own switches; a value
    // that itself starts with "--" is kept thanks to isValue.
    if (!isValue && text.startsWith(QLatin1String("--"))) continue;
    text = unquoted(text);
    if (text.startsWith(QLatin1String("file://"))) text = pathFromFileUri(text);
    if (!text.isEmpty()) paths << text;
  }
  return paths;
}

std::optional<FileLaunchArgs> buildFileLaunchArgs(const QStringList& paths) {
  QStringList files;  // insertion-ordered, no duplicates
  for (const QString& path : paths) {
    const QFileInfo info(path);
    if (!info.isFile() || !isSupportedFile(path)) continue;
    const QString absolute = info.absoluteFilePath();
    if (!files.contains(absolute)) files << absolute;
  }
  if (files.isEmpty()) return std::nullopt;
  // The entry is fixed before scanning and sorting, so it depends on the caller's order alone.
  const QString entry = files.front();
  const QFileInfo entryInfo(entry);
  if (entryInfo.dir().exists()) addFolderFiles(entryInfo.absolutePath(), isSupportedPicture(entry), files);

  // Naming /v/b.mp4 in a folder that also holds a.mp4 and c.mp4 sorts to a, b, c and ends as b, a,
  // c once the entry is moved. Paths that differ in case alone keep their earlier order.
  std::stable_sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
    return a.toLower() < b.toLower();
  });
  files.removeOne(entry);
  files.prepend(entry);
  return FileLaunchArgs{entry, files};
}

std::optional<FileLaunchArgs> parseFileLaunchArgs(const QStringList& args) {
  if (args.isEmpty()) return std::nullopt;
  return buildFileLaunchArgs(normalizeLaunchInputs(args));
}

}  // namespace shell
