/*
 * Builds one zip file in a temporary folder owned by the returned object. The loop only registers
 * the entries; libzip reads the files and writes the archive in zip_close, so the sources have to
 * stay in place until then. A failure after the folder is made drops the object and the folder
 * with it.
 */
#include "model/providers/services/log_archive.h"

#include <zip.h>

#include <QDir>
#include <QFile>

namespace model::services {

namespace log_archive {

using Result = core::Result<std::unique_ptr<LogArchive>>;

std::string zipError(zip_t* archive) { return archive ? zip_strerror(archive) : "cannot open the archive"; }

}  // namespace log_archive

// An invalid dir_ cannot be reported from here; create checks it.
LogArchive::LogArchive() : dir_(QDir::tempPath() + QStringLiteral("/corvane-logs-XXXXXX")) {
  // QTemporaryDir creates the folder for the owner only; make sure of it.
  if (dir_.isValid())
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

core::Result<std::unique_ptr<LogArchive>> LogArchive::create(const std::string& fileName,
                                                             const std::vector<Entry>& entries) {
  using log_archive::Result;
  // Keeps path_ directly inside the folder.
  if (fileName.empty() || fileName.find('/') != std::string::npos || fileName == "." || fileName == "..")
    return Result::failure("name", "not a plain file name");
  std::unique_ptr<LogArchive> made(new LogArchive());
  if (!made->dir_.isValid()) return Result::failure("folder", made->dir_.errorString().toStdString());
  made->path_ = made->folder() / fileName;

  int error = 0;
  zip_t* archive = zip_open(made->path_.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) return Result::failure("zip", "cannot create the archive (" + std::to_string(error) + ")");
  for (const Entry& entry : entries) {
    std::error_code ignored;
    // The error_code overload keeps a bad path from throwing; the entry is left out.
    if (!std::filesystem::is_regular_file(entry.file, ignored)) continue;
    zip_source_t* source = zip_source_file(archive, entry.file.c_str(), 0, -1);
    // libzip owns the source only after a successful add, so a failed one is freed here. A
    // repeated name replaces the earlier entry.
    if (!source || zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
      const std::string message = log_archive::zipError(archive);
      if (source) zip_source_free(source);
      zip_discard(archive);
      return Result::failure("zip", message);
    }
  }
  // An archive without entries is not written by libzip; keep an empty one.
  if (zip_get_num_entries(archive, 0) == 0) {
    zip_discard(archive);
    static constexpr char kEmptyZip[22] = {'P', 'K', 5, 6};
    QFile empty(QString::fromStdString(made->path_.string()));
    if (!empty.open(QIODevice::WriteOnly) || empty.write(kEmptyZip, sizeof kEmptyZip) != sizeof kEmptyZip)
      return Result::failure("zip", "cannot write the archive");
    return Result::success(std::move(made));
  }
  if (zip_close(archive) < 0) {
    // Copied before zip_discard frees the archive that holds the text.
    const std::string message = log_archive::zipError(archive);
    zip_discard(archive);
    return Result::failure("zip", message);
  }
  return Result::success(std::move(made));
}

}  // namespace model::services
