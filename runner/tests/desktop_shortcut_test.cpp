// The desktop shortcut channel: the names it derives from a call, the desktop entry it
// writes (valid for desktop-file-validate, its command the executable), a foreign file
// it never replaces, and the answers without a package identity.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <fstream>

#include "channel_call.h"
#include "desktop_entry/desktop_entry.h"
#include "desktop_shortcut.h"
#include "engine/engine.h"
#include "engine/method_channel.h"
#include "file_text.h"

namespace runner {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;

// Either key is left out when its argument is missing. The name is an EncodableValue rather than a
// string so that a test can also send a value of the wrong type, such as the number 7.
std::unique_ptr<EncodableValue> Arguments(std::optional<EncodableValue> name, std::optional<std::string> locale = {}) {
  EncodableMap map;
  if (name) map.emplace(EncodableValue("name"), *name);
  if (locale) map.emplace(EncodableValue("iconLocale"), EncodableValue(*locale));
  return std::make_unique<EncodableValue>(map);
}

// A name that cannot be used falls back to the product name, whether it is the literal Unknown,
// empty, not a string, absent, or made of blanks and dots.
TEST(DesktopShortcutNames, FromTheCallsArgumentsAsATable) {
  struct Row {
    const char* what;
    std::unique_ptr<EncodableValue> arguments;
    const char* file;
  };
  // A plain array, because a row owns its arguments through a unique_ptr and a vector's
  // initializer list would have to copy them.
  Row rows[] = {
      {"Unknown", Arguments(EncodableValue("Unknown")), "Corvane Durud.desktop"},
      {"empty", Arguments(EncodableValue("")), "Corvane Durud.desktop"},
      {"a number", Arguments(EncodableValue(int32_t{7})), "Corvane Durud.desktop"},
      {"no arguments", nullptr, "Corvane Durud.desktop"},
      {"a colon, a question mark, a dot at the end", Arguments(EncodableValue("Cam:er?a.")), "Cam_er_a.desktop"},
      {"the extension in capitals", Arguments(EncodableValue("Cam.DESKTOP")), "Cam.DESKTOP"},
      {"only blanks and dots", Arguments(EncodableValue(" . ..")), "Corvane Durud.desktop"},
      {"Chinese", Arguments(EncodableValue("柯凡视界")), "柯凡视界.desktop"},
  };
  for (auto& row : rows) {
    const EncodableValue none;
    // In "Cam:er?a." the colon and the question mark each become an underscore, the final dot goes
    // and the extension is added, giving Cam_er_a.desktop. "Cam.DESKTOP" already counts as having
    // the extension, so nothing is added and its capitals stay.
    EXPECT_EQ(ShortcutFileName(ShortcutNameArgument(row.arguments ? row.arguments.get() : &none)), row.file) << row.what;
  }
  EXPECT_EQ(IconLocaleArgument(Arguments(std::nullopt, "zh").get()), "zh");
  EXPECT_EQ(IconLocaleArgument(Arguments(std::nullopt, "en").get()), "en");
  EXPECT_EQ(IconLocaleArgument(Arguments(std::nullopt, "ZH").get()), "");
  EXPECT_EQ(IconLocaleArgument(Arguments(std::nullopt, "fr").get()), "");
  EXPECT_EQ(DefaultShortcutName(), "Corvane Durud");
}

class DesktopShortcutChannelTest : public ::testing::Test {
 protected:
  // Qt derives the desktop folder from HOME and from user-dirs.dirs under XDG_CONFIG_HOME. Both
  // point into the temporary folder, which holds no such file, so the desktop becomes HOME/Desktop
  // there.
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    savedHome_ = qgetenv("HOME");
    qputenv("HOME", home_.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home_.path() + "/config").toUtf8());
    channel_ = RegisterDesktopShortcutChannel(engine_.native_messenger());
  }
  void TearDown() override {
    qputenv("HOME", savedHome_);
    qunsetenv("XDG_CONFIG_HOME");
  }

  // The call enters through the app's messenger and is answered by the handler registered on the
  // same engine's native messenger.
  testsupport::ChannelAnswer call(const std::string& method, std::unique_ptr<EncodableValue> arguments = nullptr) {
    return testsupport::CallChannel(engine_.app_messenger(), kDesktopShortcutChannel, method, std::move(arguments));
  }
  QString desktop() const { return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); }

  QTemporaryDir home_;
  QByteArray savedHome_;
  engine::Engine engine_;
  // Declared after engine_ and so destroyed before it, since it was registered on that engine's
  // messenger.
  std::unique_ptr<engine::MethodChannel> channel_;
};

TEST_F(DesktopShortcutChannelTest, CreateWritesAValidEntryThatStartsTheExecutable) {
  // Stops the test before it writes anything if the desktop does not resolve into the temporary
  // folder.
  ASSERT_EQ(desktop(), home_.path() + "/Desktop");
  EXPECT_EQ(call("getProductName").success, EncodableValue("Corvane Durud"));
  EXPECT_EQ(call("isPackaged").success, EncodableValue(false));
  EXPECT_EQ(call("exists", Arguments(EncodableValue("Corvane Durud"), "zh")).success, EncodableValue(false));

  ASSERT_EQ(call("create", Arguments(EncodableValue("Corvane Durud"), "zh")).success, EncodableValue(true));
  const QString file = desktop() + "/Corvane Durud.desktop";
  struct stat status {};
  ASSERT_EQ(::stat(file.toUtf8().constData(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0755u);

  QProcess validate;
  validate.start(QStringLiteral("desktop-file-validate"), {file});
  // This also fails when the tool is not installed, as a process that did not start cannot finish.
  ASSERT_TRUE(validate.waitForFinished(20000));
  EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString()
                                   << validate.readAllStandardError().toStdString();

  const auto keys = desktop_entry::parse(readFileText(file.toStdString()));
  ASSERT_TRUE(keys);
  EXPECT_EQ(keys->at("Name"), "Corvane Durud");
  // The parsed argument list is compared, not the raw text, so any quoting in Exec is allowed as
  // long as it yields exactly one argument, the executable's path.
  EXPECT_EQ(desktop_entry::execArguments(keys->at("Exec")),
            std::vector<std::string>{QCoreApplication::applicationFilePath().toStdString()});
  EXPECT_EQ(keys->at("Path"), QCoreApplication::applicationDirPath().toStdString());
  EXPECT_EQ(keys->at("Icon"), QCoreApplication::applicationDirPath().toStdString() + "/Assets/DesktopShortcut.zh.png");

  EXPECT_EQ(call("exists", Arguments(EncodableValue("Corvane Durud"), "zh")).success, EncodableValue(true));
  // The file is there, but its content counts too: the entry names the zh icon, so asking for en
  // is answered with false.
  EXPECT_EQ(call("exists", Arguments(EncodableValue("Corvane Durud"), "en")).success, EncodableValue(false))
      << "another icon";
  EXPECT_EQ(call("create", Arguments(EncodableValue("Corvane Durud"), "zh")).success, EncodableValue(true))
      << "a matching shortcut is not written again";
  EXPECT_EQ(call("repairIfNeeded", Arguments(EncodableValue("Corvane Durud"), "zh")).success, EncodableValue(false))
      << "no package identity: never repaired, even when it matches";

  EXPECT_EQ(call("delete", Arguments(EncodableValue("Corvane Durud"))).success, EncodableValue(true));
  EXPECT_FALSE(QFileInfo::exists(file));
  EXPECT_EQ(call("delete", Arguments(EncodableValue("Corvane Durud"))).success, EncodableValue(true)) << "none there";
  EXPECT_TRUE(call("unknownMethod").notImplemented);
}

TEST_F(DesktopShortcutChannelTest, AForeignFileIsNeverReplaced) {
  ASSERT_TRUE(QDir().mkpath(desktop()));
  const std::string file = (desktop() + "/Corvane Durud.desktop").toStdString();
  const std::string foreign = "[Desktop Entry]\nType=Application\nName=Other\nExec=/usr/bin/other\n";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // call.
  std::ofstream(file) << foreign;
  const auto refused = call("create", Arguments(EncodableValue("Corvane Durud")));
  EXPECT_EQ(refused.errorCode, "CREATE_SHORTCUT_FAILED");
  EXPECT_EQ(refused.errorMessage, "Failed to create desktop shortcut");
  EXPECT_EQ(readFileText(file), foreign) << "untouched";
  // The direct call shows the writer's numeric result, where the channel answers with the fixed
  // code and message above.
  EXPECT_EQ(WriteDesktopShortcut("Corvane Durud", "Corvane Durud", ""), -2147024713);
  EXPECT_EQ(call("exists", Arguments(EncodableValue("Corvane Durud"))).success, EncodableValue(false));
  // The literal is split because E is a hex digit and would otherwise be read as part of the \x7f
  // escape.
  std::ofstream(file) << std::string("\x7f" "ELF", 4);
  EXPECT_EQ(call("exists", Arguments(EncodableValue("Corvane Durud"))).success, EncodableValue(false)) << "not an entry";
}

TEST_F(DesktopShortcutChannelTest, ANameWithANewlineOrQuotesAddsNoKey) {
  // Written raw, this name would end its line early and add a second Exec line that starts a
  // shell.
  const std::string name = "Cam\"era\nExec=/bin/sh -c id";
  ASSERT_EQ(call("create", Arguments(EncodableValue(name))).success, EncodableValue(true));
  // The name holds slashes and a newline, so the path is built from the derived file name.
  const QString file = desktop() + "/" + QString::fromStdString(ShortcutFileName(name));
  const auto keys = desktop_entry::parse(readFileText(file.toStdString()));
  ASSERT_TRUE(keys);
  // The name comes back whole, newline included, so it was escaped on writing and restored by
  // parse.
  EXPECT_EQ(keys->at("Name"), name);
  EXPECT_EQ(desktop_entry::execArguments(keys->at("Exec")),
            std::vector<std::string>{QCoreApplication::applicationFilePath().toStdString()});
  QProcess validate;
  validate.start(QStringLiteral("desktop-file-validate"), {file});
  ASSERT_TRUE(validate.waitForFinished(20000));
  EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
}

}  // namespace
}  // namespace runner
