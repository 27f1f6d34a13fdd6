// What a user switches while the client runs: the 4G camera's SIM card from its settings
// page, and the interface language with every main tab, the device-management tabs, the
// system settings and a live extension window open, after which no window shows a text
// of the former language.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QThread>

#include "demo_e2e_fixture.h"
#include "shown_texts.h"
#include "widget_grab.h"

namespace demo_switches_e2e {

using namespace demo_e2e;

const std::string kBarn = "DEMO-000108-BARN";

// The camsim entries of `device` whose text holds every one of `parts`.
size_t camsimEntriesWith(const QByteArray& log, const std::string& device, std::initializer_list<const char*> parts) {
  size_t count = 0;
  for (const QByteArray& line : log.split('\n')) {
    const auto entry = nlohmann::json::parse(line.toStdString(), nullptr, false);
    if (!entry.is_object() || entry.value("device", "") != device) continue;
    const std::string text = entry.dump();
    if (std::all_of(parts.begin(), parts.end(), [&](const char* part) { return text.find(part) != std::string::npos; }))
      ++count;
  }
  return count;
}

// The translation table named `code` ("en", "zh_CN", ...).
QJsonObject tableOf(const QString& code) {
  QFile file(QStringLiteral(DEMO_TRANSLATION_TABLES "/%1.json").arg(code));
  return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// A key's text in the languages the demo shows by default: the key itself (Chinese) and
// its English text, as the test's machine chooses.
QSet<QString> shownAs(const char* key) {
  return {QString::fromUtf8(key), tableOf(QStringLiteral("en")).value(QString::fromUtf8(key)).toString()};
}

// The shown text of the widget named `name` in a texts file (empty when none is shown).
QString shownText(const QString& path, const QString& name) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  for (const ShownText& shown : parseShownTexts(file.readAll()))
    if (shown.objectName == name && shown.where == QLatin1String("text")) return shown.text;
  return {};
}

// The client's live extension window process: its child started with that window's
// flag (0 while there is none).
qint64 extensionProcessOf(qint64 client) {
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(entry)), command(QStringLiteral("/proc/%1/cmdline").arg(entry));
    if (!stat.open(QIODevice::ReadOnly) || !command.open(QIODevice::ReadOnly)) continue;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() >= 2 && fields[1].toLongLong() == client &&
        command.readAll().split('\0').contains("--live-extension-window"))
      return entry.toLongLong();
  }
  return 0;
}

class DemoSwitchesTest : public DemoEndToEndTest {
 protected:
  QString textsPath() const { return home_.filePath(QStringLiteral("widget-texts.txt")); }
  QString extensionTexts() const { return textsPath() + QStringLiteral(".live-extension-1"); }
  QString extensionMap() const { return widgetMapPath() + QStringLiteral(".live-extension-1"); }
  bool clickCentre(const TestDisplay::Rect& at) {
    return at.width > 0 && display_->click(at.x + at.width / 2, at.y + at.height / 2);
  }
  void signInToHome() {
    extraEnvironment_.emplace_back(QStringLiteral("CORVANE_E2E_WIDGET_TEXTS"), textsPath());
    window_ = startDemo();
    ASSERT_NE(window_, 0u);
    home_rect_ = signIn(window_);
    ASSERT_GT(home_rect_.width, kLoginWidth);
    ASSERT_TRUE(firstSessionOpened());
  }
  TestDisplay::Rect home_rect_;
};

// "设备管理" → "Barn 4G": its settings page shows the SIM tile once the camera said it can
// switch; the tile's dialog lists both cards and "自动"; SIM 2 chosen and confirmed
// reaches the camera as the switch, and the tile then names SIM 2's operator.
TEST_F(DemoSwitchesTest, TheBarnCamerasSimTileSwitchesItToItsSecondCard) {
  ASSERT_NO_FATAL_FAILURE(signInToHome());
  ASSERT_TRUE(clickWidget(QStringLiteral("tab1")));
  QThread::msleep(1500);
  ASSERT_TRUE(clickDeviceManageRow(kBarn)) << "no Barn 4G in the device list";
  ASSERT_GT(settledWidget(QStringLiteral("simNetworkTile"), 40000).width, 0)
      << "no SIM tile; the client's log ends with:\n" << clientLogTail();
  EXPECT_TRUE(waitUntil([&] { return camsimEntriesWith(camsimLog(), kBarn, {"4119", "command=1"}) > 0; }, 10000))
      << "the camera was not asked whether it switches";
  EXPECT_TRUE(waitUntil([&] { return shownAs("移动").contains(shownText(textsPath(), QStringLiteral("simTileSubtitle"))); },
                        15000))
      << "the tile shows \"" << shownText(textsPath(), QStringLiteral("simTileSubtitle")).toStdString() << "\"";
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_sim_tile"));

  ASSERT_TRUE(clickSettled(QStringLiteral("simNetworkTile")));
  std::vector<TestDisplay::Rect> options;
  ASSERT_TRUE(waitUntil([&] { return (options = shownInReadingOrder(QStringLiteral("simOption"))).size() == 3; }, 15000))
      << options.size() << " options; the client's log ends with:\n" << clientLogTail();
  QThread::msleep(1000);  // both cards read
  options = shownInReadingOrder(QStringLiteral("simOption"));
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_sim_switch_dialog"));
  ASSERT_TRUE(clickCentre(options[1])) << "no second card";
  // The question "切换网络将重连设备,确认切换?", answered yes.
  ASSERT_TRUE(clickSettled(QStringLiteral("confirm"))) << "no question before the switch";
  EXPECT_TRUE(waitUntil([&] { return camsimEntriesWith(camsimLog(), kBarn, {"4119", "command=4", "sim=2"}) == 1; }, 15000))
      << "no switch to SIM 2 reached the camera; the client's log ends with:\n" << clientLogTail();
  EXPECT_TRUE(waitUntil([&] { return shownAs("电信").contains(shownText(textsPath(), QStringLiteral("simTileSubtitle"))); },
                        30000))
      << "the tile shows \"" << shownText(textsPath(), QStringLiteral("simTileSubtitle")).toStdString()
      << "\"; the client's log ends with:\n" << clientLogTail();
  EXPECT_FALSE(testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_sim_switched")).isEmpty());
}

// One switch of the language: the language row of the system settings, the language
// found by its name in the dialog's search and chosen, a click beside the card.
struct LanguageStep {
  const char* code;
  const char* table;  // its translation table's name
  const char* searched;  // a word of the row's title or subtitle (its English name outside Chinese)
  bool writesHan;
};

class DemoLanguageSwitchTest : public DemoSwitchesTest {
 protected:
  // The texts shown now in the main window and the extension window that belong to an
  // earlier language: Han characters in a language that writes none, else values of an
  // earlier language's table that are no value (nor, in Chinese, key) of the new one and
  // were not shown in Chinese at the start either (a text the same in every language).
  // The week-day row of a calendar is English in every language but Chinese.
  std::vector<std::string> formerLanguageTexts(const char* page, const LanguageStep& now) {
    const qint64 reached = QDateTime::currentMSecsSinceEpoch();
    std::vector<std::string> faults;
    const QJsonObject table = tableOf(QString::fromLatin1(now.table));
    QSet<QString> stale;
    for (const QString& code : tablesBefore_)
      for (const QJsonValue& value : tableOf(code)) stale.insert(value.toString().trimmed());
    for (const QJsonValue& value : table) stale.remove(value.toString().trimmed());
    if (now.writesHan)
      for (const QString& key : table.keys()) stale.remove(key.trimmed());
    for (const QString& text : firstShown_) stale.remove(text);
    for (const QString& path : {textsPath(), extensionTexts()}) {
      const QByteArray texts = textsGatheredSince(path, reached, kTextsGatheredMs);
      if (texts.isEmpty()) {
        faults.push_back(page + std::string(": no texts gathered after the page was reached in ") + path.toStdString());
        continue;
      }
      QFile kept(testsupport::screenshotFolder() + QStringLiteral("/demo_switch_%1_%2%3.txt")
                                                       .arg(QLatin1String(now.code), QString::fromLatin1(page),
                                                            path == textsPath() ? QString() : QStringLiteral("_extension"))
                                                       .replace(QLatin1Char(' '), QLatin1Char('_')));
      if (kept.open(QIODevice::WriteOnly)) kept.write(texts);
      for (const ShownText& shown : parseShownTexts(texts)) {
        const QString text = shown.text.trimmed();
        if (!now.writesHan && shown.ancestor == QLatin1String("calendarWeekDays")) continue;
        if ((!now.writesHan && hasHan(text)) || stale.contains(text))
          faults.push_back(std::string(now.code) + ", " + page + ": " + shown.objectName.toStdString() + " (" +
                           shown.ancestor.toStdString() + ") " + shown.where.toStdString() + " = " + text.toStdString());
      }
    }
    return faults;
  }
  // Every text shown now, noted before the first switch (by each window there is).
  void noteFirstTexts() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (const QString& path : {textsPath(), extensionTexts()})
      if (QFileInfo::exists(path))
        for (const ShownText& shown : parseShownTexts(textsGatheredSince(path, now, kTextsGatheredMs)))
          firstShown_.insert(shown.text.trimmed());
  }
  // Empty when the language was chosen and its card closed, else what went wrong.
  std::string switchTo(const LanguageStep& step) {
    const QString handOver = home_.filePath("data/app_corvane_desktop/LangSync/main_window_language.txt");
    if (!clickSettled(QStringLiteral("languageRow"))) return "no language row";
    if (!clickCentre(settledWidget(QStringLiteral("languageSearchField")))) return "no search field";
    display_->typeText(window_, step.searched);
    const TestDisplay::Rect results = settledWidget(QStringLiteral("languageResults"));
    TestDisplay::Rect cell;
    for (const TestDisplay::Rect& shown : shownInReadingOrder(QStringLiteral("languageCell")))
      if (cell.width <= 0 && shown.y >= results.y && shown.y < results.y + results.height) cell = shown;
    if (!clickCentre(cell)) return "no result for " + std::string(step.searched);
    const QString wanted = QString::fromLatin1(step.code) == QLatin1String("zh") ? QStringLiteral("zh,CN")
                                                                                 : QString::fromLatin1(step.code);
    QString stored;
    const bool handed = waitUntil(
        [&] {
          QFile file(handOver);
          stored = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
          return stored == wanted;
        },
        10000);
    QThread::msleep(800);
    // A click on the shade beside the language card closes it; the settings dialog stays.
    const TestDisplay::Rect shade = settledWidget(QStringLiteral("navigatorDialog"), 3000);
    const TestDisplay::Rect card = settledWidget(QStringLiteral("dialogCard"), 3000);
    if (shade.width <= 0 || card.x <= shade.x + 4) return "no language card";
    display_->click(shade.x + (card.x - shade.x) / 2, card.y + card.height / 2);
    if (!handed) return "the window handed over \"" + stored.toStdString() + "\"";
    if (!waitUntil([&] { return shownWidget(QStringLiteral("navigatorDialog"), 200).width <= 0; }, 5000))
      return "the language card stayed";
    return {};
  }
  // Every main tab and every tab of Front door's device-management page shown in turn,
  // with the texts of each read.
  void readEveryTab(const LanguageStep& now, std::vector<std::string>& faults) {
    // Read once the page shows `shown`, a widget of its own (none: the page is there).
    const auto read = [&](const char* page, const char* shown = nullptr) {
      if (shown) {
        ASSERT_GT(shownWidget(QString::fromLatin1(shown), 10000).width, 0) << page << " shows no " << shown;
      }
      for (std::string& line : formerLanguageTexts(page, now)) faults.push_back(std::move(line));
    };
    read("system settings");
    ASSERT_TRUE(clickWidget(QStringLiteral("systemSettingsClose")));
    ASSERT_TRUE(waitUntil([&] { return shownWidget(QStringLiteral("systemSettingsPage"), 200).width <= 0; }, 10000));
    ASSERT_TRUE(clickWidget(QStringLiteral("tab0")));
    read("live", "deviceRowCard");
    ASSERT_TRUE(clickWidget(QStringLiteral("tab1")));
    ASSERT_GT(shownWidget(QStringLiteral("deviceTab0"), 5000).width, 0) << "Front door's page was not kept";
    for (int tab = 0; tab < 6; ++tab) {
      const QString name = QStringLiteral("deviceTab%1").arg(tab);
      if (shownWidget(name, 2000).width <= 0) continue;
      ASSERT_TRUE(clickSettled(name));
      QThread::msleep(1500);
      read(qPrintable(QStringLiteral("device management tab %1").arg(tab)));
    }
    ASSERT_TRUE(clickWidget(QStringLiteral("tab2")));
    read("cloud playback", "cloudDeviceRowCard");
    ASSERT_TRUE(clickWidget(QStringLiteral("tab3")));
    read("device-recording playback", "localDeviceRowCard");
  }
  TestDisplay::WindowId extension_ = 0;
  QSet<QString> firstShown_;
  QStringList tablesBefore_{QStringLiteral("zh_CN")};
  qint64 extensionProcess() const { return extensionProcessOf(client_->processId()); }
  bool openSettings() {
    TestDisplay::WindowId settings = 0;
    TestDisplay::Rect box;
    return openSystemSettings(display_->geometry(window_), &settings, &box);
  }
};

// Signed in in Chinese with every tab, Front door's device-management tabs, the system
// settings and a live extension window opened once; then English, German and
// Simplified Chinese in turn from the settings' language row: each switch reaches every
// one of them at once.
TEST_F(DemoLanguageSwitchTest, ASwitchReachesEveryOpenPageDialogAndWindowAtOnce) {
  ASSERT_NO_FATAL_FAILURE(signInToHome());
  QThread::msleep(1000);
  ASSERT_TRUE(clickWidget(QStringLiteral("tab1")));
  QThread::msleep(1500);
  ASSERT_TRUE(clickDeviceManageRow("DEMO-000101-FRONT"));
  ASSERT_GT(shownWidget(QStringLiteral("deviceTab0"), 40000).width, 0) << clientLogTail();
  for (int tab = 0; tab < 6; ++tab) {
    const QString name = QStringLiteral("deviceTab%1").arg(tab);
    if (shownWidget(name, 2000).width > 0 && clickSettled(name)) noteFirstTexts();
  }
  for (const char* tab : {"tab2", "tab3", "tab0"}) {
    ASSERT_TRUE(clickWidget(QString::fromLatin1(tab)));
    noteFirstTexts();
  }
  // The extension window last; the main window is then brought back over it.
  ASSERT_TRUE(clickWidget(QStringLiteral("createExtensionWindow")));
  ASSERT_TRUE(waitUntil([&] { return shownWidget(QStringLiteral("extensionWindowGrid"), 1000, extensionMap()).width > 0; },
                        20000))
      << "no live extension window; the client's log ends with:\n" << clientLogTail();
  ASSERT_TRUE(waitUntil(
      [&] {
        const qint64 process = extensionProcess();
        const std::vector<TestDisplay::TopLevel> shown =
            process == 0 ? std::vector<TestDisplay::TopLevel>() : display_->windowsOf(process);
        extension_ = shown.empty() ? 0 : shown.back().id;
        return extension_ != 0;
      },
      15000));
  QThread::msleep(1500);
  display_->raiseWindow(window_);

  std::vector<std::string> faults;
  for (const LanguageStep& step : {LanguageStep{"en", "en", "English", false}, LanguageStep{"de", "de", "Deutsch", false},
                                   LanguageStep{"zh", "zh_CN", "Simplified", true}}) {
    SCOPED_TRACE(step.code);
    ASSERT_TRUE(openSettings()) << "no system settings; the client's log ends with:\n" << clientLogTail();
    const std::string failed = switchTo(step);
    ASSERT_EQ(failed, "") << "the client's log ends with:\n" << clientLogTail();
    testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_switch_%1_main").arg(QLatin1String(step.code)));
    ASSERT_NO_FATAL_FAILURE(readEveryTab(step, faults));
    display_->raiseWindow(extension_);
    QThread::msleep(500);
    testsupport::grabDisplayWindowPng(extension_, QStringLiteral("demo_switch_%1_extension").arg(QLatin1String(step.code)));
    display_->raiseWindow(window_);
    QThread::msleep(500);
    tablesBefore_ << QString::fromLatin1(step.table);
  }
  std::string all;
  for (const std::string& line : faults) all += line + "\n";
  EXPECT_TRUE(faults.empty()) << faults.size() << " texts of a former language:\n" << all;
}

}  // namespace demo_switches_e2e
