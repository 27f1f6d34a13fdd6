// A zip archive of log files, made in a private folder (mode 0700) of the temporary
// folder. The folder and everything in it are removed with the object, so an archive
// never outlives its upload, also when the upload fails.
#pragma once

#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/result.h"

namespace model::services {

class LogArchive {
 public:
  struct Entry {
    std::filesystem::path file;
    std::string name;  // the name inside the archive
  };

  // Zips the entries that exist into `fileName` (a plain name). An archive without any
  // entry is still made. Fails when the folder or the archive cannot be written.
  static core::Result<std::unique_ptr<LogArchive>> create(const std::string& fileName,
                                                          const std::vector<Entry>& entries);

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path folder() const { return dir_.path().toStdString(); }

 private:
  LogArchive();
  QTemporaryDir dir_;
  std::filesystem::path path_;
};

}  // namespace model::services
