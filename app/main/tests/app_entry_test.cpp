#include <gtest/gtest.h>
#include <QApplication>
#include <QDirIterator>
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

TEST(AppEntry, StartsTheMainLogAndFillsTheView) {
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
  context.arguments = {"--live-extension-window", "--live-extension-token=tok-secret-42"};
  context.messenger = engine.app_messenger();
  context.view = &view;
  ASSERT_EQ(appMain(&context), 0);
  EXPECT_NE(view.findChild<QWidget*>(QStringLiteral("emptyPage")), nullptr);
  appShutdown();

  QStringList logs;
  for (QDirIterator it(dataHome.path(), {QStringLiteral("KQLog-*.log")}, QDir::Files, QDirIterator::Subdirectories);
       it.hasNext();)
    logs << it.next();
  ASSERT_EQ(logs.size(), 1);
  EXPECT_EQ(QFileInfo(logs[0]).dir().dirName(), QStringLiteral("KQLog"));
  const auto lines = decodedLines(logs[0]);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("app logic started with 2 arguments"), std::string::npos) << lines[0];
  for (const auto& line : lines) EXPECT_EQ(line.find("tok-secret-42"), std::string::npos);
}

}  // namespace
