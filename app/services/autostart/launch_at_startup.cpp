#include "services/autostart/launch_at_startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "desktop_entry/desktop_entry.h"

namespace services {

namespace {

QString defaultConfigHome() {
  const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return xdg;
  return QDir::homePath() + QStringLiteral("/.config");
}

}  // namespace

LaunchAtStartup::LaunchAtStartup(QString appName, QString executablePath, QString configHome)
    : appName_(std::move(appName)),
      executablePath_(std::move(executablePath)),
      configHome_(configHome.isEmpty() ? defaultConfigHome() : std::move(configHome)) {}

QString LaunchAtStartup::entryPath() const {
  const std::string file = desktop_entry::fileNameFor(appName_.toStdString(), "app", ".desktop");
  return configHome_ + QStringLiteral("/autostart/") + QString::fromStdString(file);
}

bool LaunchAtStartup::isEnabled() const {
  QFile file(entryPath());
  if (file.size() > static_cast<qint64>(desktop_entry::kMaxEntryBytes) || !file.open(QIODevice::ReadOnly)) return false;
  const QByteArray text = file.read(static_cast<qint64>(desktop_entry::kMaxEntryBytes) + 1);
  const auto keys = desktop_entry::parse(std::string_view(text.constData(), static_cast<size_t>(text.size())));
  if (!keys) return false;
  const auto hidden = keys->find("Hidden");
  return hidden == keys->end() || hidden->second != "true";
}

core::Result<> LaunchAtStartup::enable() {
  if (executablePath_.isEmpty()) return core::Result<>::failure("no_executable", "the executable's path is unknown");
  const QString path = entryPath();
  if (!QDir().mkpath(QFileInfo(path).absolutePath()))
    return core::Result<>::failure("mkdir", "cannot create " + QFileInfo(path).absolutePath().toStdString());
  const std::string text = desktop_entry::write({{"Type", "Application"},
                                                 {"Name", appName_.toStdString()},
                                                 {"Exec", desktop_entry::execValue({executablePath_.toStdString()})},
                                                 {"Terminal", "false"},
                                                 {"X-GNOME-Autostart-enabled", "true"}});
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) !=
                                              static_cast<qint64>(text.size()) ||
      !file.commit())
    return core::Result<>::failure("write", file.errorString().toStdString());
  return core::Result<>::success();
}

core::Result<> LaunchAtStartup::disable() {
  QFile file(entryPath());
  if (!file.exists() && !QFileInfo(entryPath()).isSymLink()) return core::Result<>::success();
  if (!file.remove()) return core::Result<>::failure("remove", file.errorString().toStdString());
  return core::Result<>::success();
}

}  // namespace services
