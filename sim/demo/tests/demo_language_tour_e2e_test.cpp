// The language tour: the language chosen on the login page as a user does, then the
// pages a user reaches by clicks, each page's shown texts read from the client and none
// left untranslated; a screenshot of each page for a look at its script and layout.
#include <QThread>

#include "demo_e2e_fixture.h"
#include "shown_texts.h"

namespace demo_e2e {
namespace {

struct TourLanguage {
  const char* code;
  // What the language dialog's search field is given: the language's English name,
  // shown under each row in an English system.
  const char* searched;
  bool writesHan;
};

// The title row's language button and a point beside the language card, from the login
// window's top left.
constexpr int kLanguageX = kLoginWidth - 2 * 40 + 20, kLanguageY = 20, kBesideCardX = 20, kBesideCardY = 540;
// The home window's play-all button and, with the recorder's settings scrolled to their
// end from a point of their page, its time-zone row.
constexpr int kPlayAllX = 145, kPlayAllY = 767, kScrollX = 150, kScrollY = 486, kZoneX = 700, kZoneY = 725;
constexpr unsigned long kEscape = 0xff1b;

class DemoLanguageTourTest : public DemoEndToEndTest {
 protected:
  void tour(const TourLanguage& language);
  QString textsPath() const { return home_.filePath(QStringLiteral("widget-texts.txt")); }

  // Reads what the client shows now and keeps every text shown untranslated.
  void readPage(const char* page) {
    const QByteArray texts = textsGatheredNow(textsPath());
    ASSERT_FALSE(texts.isEmpty()) << page << ": the client wrote no texts gathered after the page was reached";
    // Kept beside the screenshots: what the tour read on each page.
    QFile kept(testsupport::screenshotFolder() + QStringLiteral("/demo_tour_%1_%2.txt")
                                                     .arg(QLatin1String(language_.code), QString::fromLatin1(page))
                                                     .replace(QLatin1Char(' '), QLatin1Char('_')));
    if (kept.open(QIODevice::WriteOnly)) kept.write(texts);
    const auto shown = parseShownTexts(texts);
    EXPECT_FALSE(shown.empty()) << page << ": the client listed no text";
    for (std::string& line : untranslated(shown, QString::fromLatin1(page), language_.writesHan, chineseKeys_))
      faults_.push_back(std::move(line));
  }
  void shoot(TestDisplay::WindowId window, const char* page) {
    EXPECT_FALSE(testsupport::grabDisplayWindowPng(
                     window, QStringLiteral("demo_tour_%1_%2").arg(QString::fromLatin1(language_.code), page))
                     .isEmpty());
  }
  std::string faults() const {
    std::string all;
    for (const std::string& line : faults_) all += line + "\n";
    return all;
  }

  // The language card from the login page's button (at `buttonX`, `buttonY` on the screen);
  // the language found by its English name and chosen; true once the client has handed it
  // over.
  bool chooseLanguage(const TestDisplay::Rect& login, int buttonX, int buttonY) {
    const QString handOver = home_.filePath("data/app_corvane_desktop/LangSync/main_window_language.txt");
    if (!display_->click(buttonX, buttonY)) return false;
    const TestDisplay::Rect search = settledWidget(QStringLiteral("languageSearchField"));
    if (search.width <= 0 || !display_->click(search.x + search.width / 2, search.y + search.height / 2)) return false;
    display_->typeText(window_, language_.searched);
    const TestDisplay::Rect results = settledWidget(QStringLiteral("languageResults"));
    if (results.width <= 0) return false;
    TestDisplay::Rect cell;
    for (const TestDisplay::Rect& shown : shownInReadingOrder(QStringLiteral("languageCell")))
      if (shown.y >= results.y && shown.y < results.y + results.height) {
        cell = shown;
        break;
      }
    if (cell.width <= 0 || !display_->click(cell.x + cell.width / 2, cell.y + cell.height / 2)) return false;
    const bool handed = waitUntil([&] {
      QFile file(handOver);
      return file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()) == QLatin1String(language_.code);
    }, 10000);
    QThread::msleep(800);
    display_->click(login.x + kBesideCardX, login.y + kBesideCardY);
    QThread::msleep(1200);
    return handed;
  }

  void recordsTour(const TourLanguage& language);
  // The language toured, in an English system (the language dialog's rows name each
  // language in English), the client listing what it shows.
  void useLanguage(const TourLanguage& language) {
    language_ = language;
    if (language_.writesHan) chineseKeys_ = keysTranslatedAway(QStringLiteral(DEMO_TRANSLATION_TABLES), language_.code);
    extraEnvironment_.emplace_back(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    extraEnvironment_.emplace_back(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
    extraEnvironment_.emplace_back(QStringLiteral("CORVANE_E2E_WIDGET_TEXTS"), textsPath());
  }
  // The client's AI command socket, asked one line with the exported python client; the
  // reply's "code", empty when there was no reply.
  std::string askAiCommand(const QString& socketPath, const QString& line) const {
    const QString client = home_.filePath("data/app_corvane_desktop/AiCommandDocs/ai_command_pipe_client.py");
    QProcess python;
    python.start(QStringLiteral("python3"), {client, QStringLiteral("--socket"), socketPath, line});
    if (!python.waitForFinished(20000)) return {};
    const auto reply = nlohmann::json::parse(python.readAllStandardOutput().toStdString(), nullptr, false);
    return reply.is_object() && reply.contains("code") && reply["code"].is_string() ? reply["code"].get<std::string>()
                                                                                   : std::string();
  }
  bool clickCentre(const TestDisplay::Rect& at) {
    return at.width > 0 && display_->click(at.x + at.width / 2, at.y + at.height / 2);
  }

  std::vector<std::string> faults_;
  QSet<QString> chineseKeys_;
  TourLanguage language_{};
};

void DemoLanguageTourTest::tour(const TourLanguage& language) {
  useLanguage(language);
  window_ = startDemo();
  ASSERT_NE(window_, 0u);
  TestDisplay::Rect login;
  ASSERT_TRUE(waitUntil([&] { return (login = display_->geometry(window_)).width == kLoginWidth; }, 15000));
  QThread::msleep(1500);
  ASSERT_TRUE(chooseLanguage(login, login.x + kLanguageX, login.y + kLanguageY))
      << "the language was not chosen; the client's log ends with:\n" << clientLogTail();
  shoot(window_, "login");
  readPage("login page");

  const TestDisplay::Rect home = signIn(window_);
  ASSERT_GT(home.width, kLoginWidth);
  ASSERT_TRUE(firstSessionOpened());
  QThread::msleep(500);
  ASSERT_TRUE(display_->click(home.x + kPlayAllX, home.y + kPlayAllY));
  QThread::msleep(3000);
  shoot(window_, "live");
  readPage("live page");

  TestDisplay::WindowId settings = 0;
  TestDisplay::Rect box;
  ASSERT_TRUE(openSystemSettings(home, &settings, &box)) << "no system settings; the log ends with:\n" << clientLogTail();
  QThread::msleep(1000);
  shoot(settings, "system_settings");
  readPage("system settings");
  ASSERT_TRUE(clickWidget(QStringLiteral("systemSettingsClose")));
  ASSERT_TRUE(waitUntil([&] { return !windowSized(box.width, box.height, &settings, &box); }, 10000));

  ASSERT_TRUE(clickWidget(QStringLiteral("tab1")));
  QThread::msleep(1500);
  readPage("device management");
  ASSERT_TRUE(clickDeviceManageRow("DEMO-000105-NVR")) << "no recorder in the device list";
  QThread::msleep(4000);  // the recorder's settings read
  ASSERT_TRUE(display_->scroll(home.x + kScrollX, home.y + kScrollY, 15));
  QThread::msleep(1000);
  readPage("device settings");
  ASSERT_TRUE(display_->click(home.x + kZoneX, home.y + kZoneY));
  QThread::msleep(1000);
  shoot(window_, "time_zones");
  readPage("device settings, time zones");
  display_->pressKey(window_, kEscape);
  QThread::msleep(800);

  // A sheet still open takes the first click on its barrier; a second on the shown tab
  // changes nothing.
  ASSERT_TRUE(clickWidget(QStringLiteral("tab2")));
  QThread::msleep(800);
  ASSERT_TRUE(clickWidget(QStringLiteral("tab2")));
  EXPECT_GT(settledWidget(QStringLiteral("cloudDeviceList")).width, 0);
  readPage("cloud playback");
  ASSERT_TRUE(clickWidget(QStringLiteral("tab3")));
  QThread::msleep(1500);
  readPage("device-recording playback");
  shoot(window_, "device_recording");

  EXPECT_TRUE(faults_.empty()) << faults_.size() << " texts shown untranslated:\n" << faults();
  EXPECT_FALSE(client_->waitForFinished(500)) << "the client ended; its log ends with:\n" << clientLogTail();
}

// The "Faldor" edition, whose records dialog lists the commands of its AI socket: the
// language chosen on its login card, the switch turned on in the system settings, three
// commands whose replies the client composes (a list, a device name no device has, an
// action it does not know), and each record opened in the dialog.
void DemoLanguageTourTest::recordsTour(const TourLanguage& language) {
  productName_ = QStringLiteral("Faldor");
  useLanguage(language);
  window_ = startDemo();
  ASSERT_NE(window_, 0u);
  TestDisplay::Rect login;
  ASSERT_TRUE(waitUntil([&] { return (login = display_->geometry(window_)).width == kLoginWidth; }, 15000));
  QThread::msleep(1500);
  const TestDisplay::Rect button = settledWidget(QStringLiteral("languageButton"));
  ASSERT_GT(button.width, 0) << "the login card shows no language button";
  ASSERT_TRUE(chooseLanguage(login, button.x + button.width / 2, button.y + button.height / 2))
      << "the language was not chosen; the client's log ends with:\n" << clientLogTail();

  // A press the client took before its form was ready is lost: pressed once more.
  TestDisplay::Rect home;
  for (int press = 0; press < 2 && home.width <= kLoginWidth; ++press) {
    ASSERT_TRUE(clickCentre(settledWidget(QStringLiteral("loginButton")))) << "no sign-in button";
    waitUntil([&] { return (home = display_->geometry(window_)).width > kLoginWidth; }, 20000);
  }
  ASSERT_GT(home.width, kLoginWidth) << "the home page never came; the log ends with:\n" << clientLogTail();
  QThread::msleep(1500);

  TestDisplay::WindowId settings = 0;
  TestDisplay::Rect box;
  ASSERT_TRUE(openSystemSettings(home, &settings, &box)) << "no system settings; the log ends with:\n" << clientLogTail();
  QThread::msleep(800);
  ASSERT_TRUE(clickWidget(QStringLiteral("category4")));  // "其他": the switch's category
  QThread::msleep(900);
  ASSERT_TRUE(clickCentre(settledWidget(QStringLiteral("aiCommandSwitch")))) << "the AI command switch is not shown";
  // The risk question's "turn on", then the guide's "close", each pressed where the card
  // shows it (in German both cards wrap more lines than in Chinese).
  const auto answer = [&](const char* page, const QString& button) {
    QThread::msleep(1500);  // the card painted and listed
    const TestDisplay::Rect card = settledWidget(QStringLiteral("dialogCard"), 5000);
    const TestDisplay::Rect at = settledWidget(button, 5000);
    shoot(settings, page);
    EXPECT_TRUE(card.width > 0 && at.y >= card.y && at.y + at.height <= card.y + card.height)
        << page << ": the button ends at " << at.y + at.height << ", below the card's edge at " << card.y + card.height;
    return clickCentre(at);
  };
  ASSERT_TRUE(answer("ai_risk", QStringLiteral("confirm"))) << "no risk question";
  const QString socketPath = home_.filePath("runtime/tolmek_Faldor_ai_command");
  ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(socketPath); }, 10000))
      << "no AI command socket; the client's log ends with:\n" << clientLogTail();
  ASSERT_TRUE(answer("ai_guide", QStringLiteral("close"))) << "no guide";
  QThread::msleep(800);
  ASSERT_TRUE(clickWidget(QStringLiteral("systemSettingsClose")));
  ASSERT_TRUE(waitUntil([&] { return !windowSized(box.width, box.height, &settings, &box); }, 10000));

  EXPECT_EQ(askAiCommand(socketPath, QStringLiteral(R"({"action":"list_devices","requestId":"t1"})")), "ok");
  EXPECT_EQ(askAiCommand(socketPath, QStringLiteral(R"({"action":"get_device_status","requestId":"t2",)"
                                                    R"("payload":{"deviceName":"Nowhere"}})")),
            "device_not_found");
  EXPECT_EQ(askAiCommand(socketPath, QStringLiteral(R"({"action":"fly_away","requestId":"t3"})")), "unknown_action");

  ASSERT_TRUE(clickWidget(QStringLiteral("aiCommandTitleBarStatusIcon")));
  ASSERT_GT(shownWidget(QStringLiteral("aiCommandRecordRow"), 10000).width, 0)
      << "no records dialog; the client's log ends with:\n" << clientLogTail();
  QThread::msleep(1500);  // the map lists every row
  const size_t rows = shownInReadingOrder(QStringLiteral("aiCommandRecordExpand")).size();
  EXPECT_EQ(rows, 3u);
  // An opened row is built again below its button: the buttons keep their order.
  for (size_t row = 0; row < rows; ++row) {
    const std::vector<TestDisplay::Rect> buttons = shownInReadingOrder(QStringLiteral("aiCommandRecordExpand"));
    ASSERT_GT(buttons.size(), row);
    ASSERT_TRUE(clickCentre(buttons[row]));
    ASSERT_TRUE(waitUntil([&] { return shownInReadingOrder(QStringLiteral("aiCommandRecordMessage")).size() == row + 1; },
                          5000))
        << "row " << row << " did not open";
  }
  QThread::msleep(800);
  shoot(window_, "ai_records");
  readPage("ai command records");

  EXPECT_TRUE(faults_.empty()) << faults_.size() << " texts shown untranslated:\n" << faults();
  EXPECT_FALSE(client_->waitForFinished(500)) << "the client ended; its log ends with:\n" << clientLogTail();
}

// One case a language, each its own demo start (about 50 s).
TEST_F(DemoLanguageTourTest, EveryPageShowsItsTextsInEnglish) { tour({"en", "English", false}); }
TEST_F(DemoLanguageTourTest, EveryPageShowsItsTextsInGerman) { tour({"de", "German", false}); }
TEST_F(DemoLanguageTourTest, EveryPageShowsItsTextsInArabic) { tour({"ar", "Arabic", false}); }
TEST_F(DemoLanguageTourTest, EveryPageShowsItsTextsInJapanese) { tour({"ja", "Japanese", true}); }
// The records dialog in the "Faldor" edition, one case a language as well.
TEST_F(DemoLanguageTourTest, TheAiCommandRecordsShowTheirRepliesInEnglish) { recordsTour({"en", "English", false}); }
TEST_F(DemoLanguageTourTest, TheAiCommandRecordsShowTheirRepliesInGerman) { recordsTour({"de", "German", false}); }
TEST_F(DemoLanguageTourTest, TheAiCommandRecordsShowTheirRepliesInArabic) { recordsTour({"ar", "Arabic", false}); }
TEST_F(DemoLanguageTourTest, TheAiCommandRecordsShowTheirRepliesInJapanese) { recordsTour({"ja", "Japanese", true}); }

}  // namespace
}  // namespace demo_e2e
