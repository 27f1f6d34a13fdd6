// XDG_DATA_HOME in a temporary folder for the life of the object, so that the
// application-data folder the code under test uses is a fresh one.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <optional>

namespace testsupport {

class ScopedAppData {
 public:
  ScopedAppData() {
    if (qEnvironmentVariableIsSet("XDG_DATA_HOME")) previous_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dir_.path().toUtf8());
  }
  ~ScopedAppData() {
    if (previous_) {
      qputenv("XDG_DATA_HOME", *previous_);
    } else {
      qunsetenv("XDG_DATA_HOME");
    }
  }
  ScopedAppData(const ScopedAppData&) = delete;
  ScopedAppData& operator=(const ScopedAppData&) = delete;

  // The app-data folder the code under test uses.
  QString appData() const { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }
  QString path(const QString& relative) const { return QDir(appData()).filePath(relative); }

 private:
  QTemporaryDir dir_;
  std::optional<QByteArray> previous_;
};

}  // namespace testsupport
