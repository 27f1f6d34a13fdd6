// Runs under dbus-run-session: a fake file manager on the session bus receives the
// file to show.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>

#include "await_task.h"
#include "shell/startup/cross_platform_paths.h"

namespace {

class FakeFileManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
 public:
  QStringList shown;
 public slots:
  void ShowItems(const QStringList& uris, const QString&) { shown += uris; }
};

TEST(RevealFile, ShowsTheFileThroughFileManagerOne) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) GTEST_SKIP() << "no session bus (run under dbus-run-session)";
  FakeFileManager manager;
  ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager, QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));

  QTemporaryDir dir;
  const QString path = QDir(dir.path()).filePath(QStringLiteral("snap shot #1.jpg"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  QFile::link(path, QDir(dir.path()).filePath(QStringLiteral("link.jpg")));

  EXPECT_EQ(testsupport::awaitTask(shell::CrossPlatformPaths::revealFileInDirectory(path)), true);
  EXPECT_EQ(testsupport::awaitTask(shell::CrossPlatformPaths::revealFileInDirectory(QDir(dir.path()).filePath("link.jpg"))), true);
  ASSERT_EQ(manager.shown.size(), 2);
  const QString uri = QUrl::fromLocalFile(QFileInfo(path).canonicalFilePath()).toString(QUrl::FullyEncoded);
  EXPECT_EQ(manager.shown[0], uri);
  EXPECT_TRUE(manager.shown[0].contains(QStringLiteral("snap%20shot%20%231.jpg")));
  EXPECT_EQ(manager.shown[1], uri) << "links are resolved";

  for (const QString& refused : {QString(), QDir(dir.path()).filePath("missing.jpg"), dir.path()})
    EXPECT_EQ(testsupport::awaitTask(shell::CrossPlatformPaths::revealFileInDirectory(refused)), false);
  EXPECT_EQ(manager.shown.size(), 2);
  bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
}

}  // namespace

#include "reveal_file_test.moc"
