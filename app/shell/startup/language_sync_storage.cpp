/*
 * Passes one language value between processes through a file. Saving turns none or blank into the
 * follow-system marker and loading turns the marker back into none, so "no language chosen"
 * survives the round trip. A save creates the folder, fills and flushes a sibling file, renames it
 * over the target and then syncs the folder; flushing after the rename could leave an empty target
 * after a power loss. Failures throw, except that of the final folder sync.
 */
#include "shell/startup/language_sync_storage.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "shell/startup/cross_platform_paths.h"

namespace shell {
namespace {

// Takes the error number as an argument so that a caller can keep it across cleanup calls that may
// change errno.
[[noreturn]] void fail(const std::string& what, int error) {
  throw std::runtime_error(what + ": " + std::strerror(error));
}

// write may accept only part of the bytes. If 3 of the 5 bytes of "zh,TW" are taken, the next turn
// starts at offset 3 with 2 left. An interrupted call is repeated without moving the offset.
void writeAll(int fd, const QByteArray& bytes) {
  qsizetype written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("cannot write the language-sync file", errno);
    written += n;
  }
}

// A rename changes the folder's entries, so the folder needs its own fsync for the new name to
// survive a power loss.
void syncFolder(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // the file itself is durable; the rename is as durable as the folder allows
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

QString LanguageSyncStorage::syncFilePath() {
  const QString folder = CrossPlatformPaths::getAppDataPath(QLatin1String(kFolderName));
  return folder.isEmpty() ? QString() : QDir(folder).filePath(QLatin1String(kFileName));
}

void LanguageSyncStorage::saveMainWindowLanguageCode(const std::optional<QString>& code) {
  const QString path = syncFilePath();
  if (path.isEmpty()) throw std::runtime_error("no app-data folder");
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder)) throw std::runtime_error("cannot create " + folder.toStdString());

  // " en " is stored as "en", while "   " and none both become the follow-system marker.
  const QString trimmed = code.value_or(QString()).trimmed();
  const QByteArray content = (trimmed.isEmpty() ? QString::fromLatin1(kFollowSystem) : trimmed).toUtf8();

  // The sibling lies in the target's folder because rename cannot move a file across file systems.
  // O_TRUNC clears what an interrupted save left behind, O_NOFOLLOW refuses a symbolic link under
  // this name, and 0600 limits the file to its owner.
  const QByteArray aside = QFile::encodeName(path + QStringLiteral(".tmp"));
  const int fd = ::open(aside.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) fail("cannot create the language-sync file", errno);
  // Until the rename the target is untouched, so a failed write or flush only has to close and
  // delete the sibling.
  try {
    writeAll(fd, content);
    if (::fsync(fd) != 0) fail("cannot flush the language-sync file", errno);
  } catch (...) {
    ::close(fd);
    ::unlink(aside.constData());
    throw;
  }
  ::close(fd);
  if (::rename(aside.constData(), QFile::encodeName(path).constData()) != 0) {
    // Kept before unlink, which may overwrite errno.
    const int error = errno;
    ::unlink(aside.constData());
    fail("cannot replace the language-sync file", error);
  }
  syncFolder(folder);
}

std::optional<QString> LanguageSyncStorage::loadMainWindowLanguageCode() {
  const QString path = syncFilePath();
  if (path.isEmpty() || !QFileInfo::exists(path)) return std::nullopt;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
  // Stateless makes a sequence cut off at the end of the file an error; otherwise the decoder
  // would hold it back for a next call.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = QString(utf8.decode(file.readAll())).trimmed();
  // Checked only after the conversion to QString, since decode returns a lazy result and the error
  // state is set when that is converted.
  if (utf8.hasError()) throw std::runtime_error("the language-sync file is not UTF-8");
  if (text.isEmpty() || text == QLatin1String(kFollowSystem)) return std::nullopt;
  return text;
}

// Also true when the file holds the marker. This tells "never written" from "follow the system",
// which loadMainWindowLanguageCode both reports as none.
bool LanguageSyncStorage::hasSyncFile() {
  const QString path = syncFilePath();
  return !path.isEmpty() && QFileInfo::exists(path);
}

}  // namespace shell
