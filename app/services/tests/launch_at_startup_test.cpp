// Start at sign-in: the autostart entry written valid (desktop-file-validate) with the
// executable's path quoted so that blanks, quotes and "$(...)" stay one argument, an
// entry hidden by the user counted as off, and removal.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "desktop_entry/desktop_entry.h"
#include "services/autostart/launch_at_startup.h"

namespace services {
namespace {

// An unreadable file gives the same empty text as an empty one. The tests write an entry into a
// temporary folder, ask LaunchAtStartup about it and read it back through this and the desktop
// entry parser.
std::string readAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

TEST(LaunchAtStartupTest, EntryIsValidQuotedAndRemoved) {
  QTemporaryDir home;
  // The path holds a blank, real quote characters and a shell substitution. Nothing runs it; it is
  // only written into the entry and read back.
  const std::string exe = "/opt/my app/bin/\"client\"$(touch x)";
  LaunchAtStartup autostart(QStringLiteral("Corvane Durud"), QString::fromStdString(exe), home.path());
  EXPECT_EQ(autostart.entryPath(), home.path() + "/autostart/Corvane Durud.desktop");
  EXPECT_FALSE(autostart.isEnabled());
  EXPECT_TRUE(autostart.disable().ok());  // nothing there is already off

  ASSERT_TRUE(autostart.enable().ok());
  EXPECT_TRUE(autostart.isEnabled());
  const auto keys = desktop_entry::parse(readAll(autostart.entryPath()));
  ASSERT_TRUE(keys);
  const auto arguments = desktop_entry::execArguments(keys->at("Exec"));
  ASSERT_TRUE(arguments);
  // One argument equal to the original path shows that the quoting and the parsing cancel out; a
  // missed escape would split or change it.
  EXPECT_EQ(*arguments, std::vector<std::string>{exe});

  const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
  ASSERT_FALSE(validator.isEmpty()) << "desktop-file-validate is part of the test's tools";
  QProcess validate;
  validate.start(validator, {autostart.entryPath()});
  ASSERT_TRUE(validate.waitForFinished(10000));
  EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
  // The validator can print warnings and still exit with 0, so its output has to be empty as well.
  // The message of the check above reads that output only when the check fails, so it is still
  // unread here.
  EXPECT_TRUE(validate.readAllStandardOutput().trimmed().isEmpty());

  ASSERT_TRUE(autostart.disable().ok());
  EXPECT_FALSE(QFile::exists(autostart.entryPath()));
  EXPECT_FALSE(autostart.isEnabled());
}

TEST(LaunchAtStartupTest, HiddenOrUnreadableEntryIsOff) {
  QTemporaryDir home;
  LaunchAtStartup autostart(QStringLiteral("app"), QStringLiteral("/usr/bin/app"), home.path());
  // Creates the autostart folder, which opening the file in the loop would not do.
  ASSERT_TRUE(autostart.enable().ok());
  const struct {
    const char* text;
    bool on;
  } rows[] = {
      {"[Desktop Entry]\nType=Application\nName=app\nExec=/usr/bin/app\n", true},
      {"[Desktop Entry]\nType=Application\nName=app\nExec=/usr/bin/app\nHidden=true\n", false},
      {"[Desktop Entry]\nType=Application\nName=app\nExec=/usr/bin/app\nHidden=false\n", true},
      {"not an entry\n", false},
  };
  for (const auto& row : rows) {
    QFile file(autostart.entryPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(row.text);
    // Closing writes the buffered text out before isEnabled() reads the file.
    file.close();
    EXPECT_EQ(autostart.isEnabled(), row.on) << row.text;
  }
}

}  // namespace
}  // namespace services
