#include <gtest/gtest.h>

#include <QApplication>
#include <QDirIterator>
#include <QLabel>
#include <QLibrary>
#include <QTemporaryDir>
#include <QWidget>
#include <fstream>

#include "engine/app_entry.h"
#include "engine/engine.h"
#include "logging/log_coder.h"

namespace {

std::vector<std::string> decodedLines(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(logDecode(line).value_or("undecodable"));
  return lines;
}

QStringList filesUnder(const QString& folder, const QString& pattern) {
  QStringList files;
  for (QDirIterator it(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) files << it.next();
  return files;
}

// A live extension window start: the one kind that needs neither the lock port nor
// an end of the process, so it can run inside the test.
TEST(AppEntry, StartsTheChosenKindIntoTheView) {
  QTemporaryDir dataHome;
  ASSERT_TRUE(dataHome.isValid());
  qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());

  QLibrary library(QCoreApplication::applicationDirPath() + QStringLiteral("/data/libapp.so"));
  ASSERT_TRUE(library.load()) << library.errorString().toStdString();
  auto appMain = reinterpret_cast<EngineAppMainFn>(library.resolve(ENGINE_APP_ENTRY_SYMBOL));
  auto appShutdown = reinterpret_cast<EngineAppShutdownFn>(library.resolve(ENGINE_APP_SHUTDOWN_SYMBOL));
  ASSERT_TRUE(appMain && appShutdown);

  EXPECT_EQ(appMain(nullptr), 1);

  engine::Engine engine;
  QWidget view;
  engine::AppContext context;
  context.arguments = {"--live-extension-window", "--live-extension-port=4100", "--live-extension-id=9",
                       "--live-extension-token=tok-secret-42"};
  context.messenger = engine.app_messenger();
  context.view = &view;
  ASSERT_EQ(appMain(&context), 0);
  EXPECT_NE(view.findChild<QWidget*>(QStringLiteral("liveExtensionWindowPage")), nullptr);
  EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("placeholderRouteName")), nullptr) << "the kind's own page, not a stand-in";
  EXPECT_TRUE(view.isVisible());
  EXPECT_TRUE(view.windowTitle().endsWith(QStringLiteral(" 9")));
  appShutdown();

  const QStringList logs = filesUnder(dataHome.path(), QStringLiteral("KQLogLiveExtension-9-*.log"));
  ASSERT_EQ(logs.size(), 1);
  EXPECT_EQ(QFileInfo(logs[0]).dir().dirName(), QStringLiteral("KQLog"));
  EXPECT_EQ(filesUnder(dataHome.path(), QStringLiteral("RUVAppSettings.sqlite")).size(), 1);
  const auto lines = decodedLines(logs[0]);
  ASSERT_FALSE(lines.empty());
  for (const auto& line : lines) EXPECT_EQ(line.find("tok-secret-42"), std::string::npos) << line;
}

}  // namespace
