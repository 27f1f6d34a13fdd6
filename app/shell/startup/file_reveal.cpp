// Showing a file in the desktop's file manager (Linux form): the FileManager1 D-Bus
// interface that file managers implement, else the folder through the URL handler.
#include <QCoroDBusPendingCall>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusPendingCall>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "core/overlay_messages.h"
#include "logging/kq_log.h"
#include "shell/startup/cross_platform_paths.h"
#include "translations/tr.h"

namespace shell {
namespace {

// Limits the wait for a file manager that does not answer, after which the folder fallback is
// tried.
constexpr int kDbusTimeoutMs = 3000;

void revealFailed(const std::string& why) { KQLog::error("定位文件失败", "reveal file err:" + why); }

}  // namespace

// Asks the file manager to show the file itself and, failing that, opens its folder. An empty
// path, a missing file or a directory gives false without a log line.
QCoro::Task<bool> CrossPlatformPaths::revealFileInDirectory(QString path) {
  if (path.isEmpty()) co_return false;
  const QFileInfo absolute(QFileInfo(path).absoluteFilePath());
  if (!absolute.exists() || absolute.isDir()) co_return false;
  // Links are resolved so that the folder shown is the one that really holds the file; the
  // absolute path stands in when no canonical one is found.
  const QString canonical = absolute.canonicalFilePath();
  const QFileInfo file(canonical.isEmpty() ? absolute.absoluteFilePath() : canonical);
  if (!file.dir().exists()) co_return false;

  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected()) {
    QDBusInterface manager(QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
                           QStringLiteral("org.freedesktop.FileManager1"), bus);
    manager.setTimeout(kDbusTimeoutMs);
    const QStringList uris{QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded)};
    QDBusPendingCall call = manager.asyncCall(QStringLiteral("ShowItems"), uris, QString());
    co_await call;
    // An error covers both a desktop without this service and a timeout; both go on to the
    // fallback.
    if (!call.isError()) co_return true;
  }
  // This opens the folder without selecting the file, yet still counts as success.
  if (QDesktopServices::openUrl(QUrl::fromLocalFile(file.absolutePath()))) co_return true;
  revealFailed("no file manager took the file");
  co_return false;
}

// Unlike the plain reveal, a failure here is also shown to the user, whatever its cause.
QCoro::Task<void> CrossPlatformPaths::openSnapshotDirectory(QString path) {
  auto reveal = revealFileInDirectory(path);
  const bool shown = co_await std::move(reveal);
  if (shown) co_return;
  KQLog::error("打开文件失败", "open file err: reveal failed");
  (void)core::Snack::show(trKey("打开文件失败"));
}

}  // namespace shell
