// The baby-care rows (cry and noise detection) and the people-following dialogs (framing,
// tracking, zoom tracking) of the detection and alarm tab against camsim with the real
// sessions and settings provider: their texts, what each switch and choice sends, what
// the rows show after the camera's answer or refusal, a failed read that keeps every write
// back, and the pictures by language.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "camsim_page_fixture.h"
#include "core/coro.h"
#include "core/fake_clock.h"
#include "core/overlay_messages.h"
#include "core/scoped_locator.h"
#include "device/commands/camera_command.h"
#include "model/interface/i_language_provider.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/records/small_feature_models.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_monitor/app_device_monitor_logic.h"
#include "pages/app_device_monitor/app_device_monitor_page.h"
#include "pages/app_device_monitor/baby_care_logic.h"
#include "pages/app_device_monitor/detection_rows.h"
#include "pages/app_device_monitor/human_follow_dialogs.h"
#include "pages/app_device_monitor/human_follow_logic.h"
#include "stores/device_manager.h"
#include "stores/preferences.h"
#include "translations/app_translation_service.h"
#include "widget_grab.h"
#include "widgets/management/app_device_manage_state.h"

namespace pages::care_and_follow_camsim_test {
namespace {

using device::CameraConnectState;
using namespace std::chrono_literals;

// Keeps the language code in memory, where a test can set it directly. An empty code stands for a
// user who has stored no language.
class StoredLanguage final : public model::ILanguageProvider {
 public:
  std::optional<std::string> code;
  std::optional<std::string> getCurrentLanguageCode() const override { return code; }
  bool setCurrentLanguageCode(const std::optional<std::string>& value) override {
    code = value;
    return true;
  }
};

using camsim_page::snackText;

// A shown dialog of that name: a window of its own or a layer over a window.
QDialog* openDialog(const char* name) {
  // Each window is tested itself and then searched, because findChildren() does not include the
  // object it is called on. Hidden dialogs are passed over, since a closed one can live on until
  // it is deleted.
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible() && dialog->objectName() == name)
      return dialog;
    for (auto* dialog : top->findChildren<QDialog*>(QString::fromLatin1(name)))
      if (dialog->isVisible()) return dialog;
  }
  return nullptr;
}

// Puts the interface language back when the test's scope ends, also when a failed assertion leaves
// the test early. The locale is static and would otherwise carry over into later tests.
class LocaleBack {
 public:
  LocaleBack() : saved_(shell::AppTranslationService::currentLocale()) {}
  ~LocaleBack() { shell::AppTranslationService::setCurrentLocale(saved_); }

 private:
  std::optional<shell::UiLocale> saved_;
};

TEST(CareTexts, SensitivityIntervalAndTipsOfBothDetections) {
  const LocaleBack back;
  // With no locale set the texts come out in Chinese, which is what the literals below are written
  // in.
  shell::AppTranslationService::setCurrentLocale(std::nullopt);
  EXPECT_EQ(BabyCareLogic::detectionDesc(0), QStringLiteral("低"));
  EXPECT_EQ(BabyCareLogic::detectionDesc(2), QStringLiteral("高"));
  // The descriptions cover the choices 0 to 2. A value beyond them, or none at all, gives an empty
  // text instead of an error.
  EXPECT_EQ(BabyCareLogic::detectionDesc(3), QString());
  EXPECT_EQ(BabyCareLogic::detectionDesc(std::nullopt), QString());
  struct Case {
    std::optional<int64_t> seconds;
    const char* text;
    const char* cryTip;
    const char* noiseTip;
  };
  // No interval, zero and a negative one all read as "无" and promise a reminder each time. 120 s
  // is shown as 2 minutes. 45 s is less than a whole minute and reads as 5 minutes, as does the 30
  // s that the cameras report in the tests below.
  for (const Case& row : {
           Case{std::nullopt, "无", "触发哭声侦测就提醒用户", "触发噪音检测就提醒用户"},
           Case{0, "无", "触发哭声侦测就提醒用户", "触发噪音检测就提醒用户"},
           Case{-5, "无", "触发哭声侦测就提醒用户", "触发噪音检测就提醒用户"},
           Case{45, "5min", "5分钟内不会提醒用户宝宝哭了", "5分钟内不会提醒用户"},
           Case{60, "1min", "1分钟内不会提醒用户宝宝哭了", "1分钟内不会提醒用户"},
           Case{120, "2min", "2分钟内不会提醒用户宝宝哭了", "2分钟内不会提醒用户"},
           Case{900, "15min", "15分钟内不会提醒用户宝宝哭了", "15分钟内不会提醒用户"},
       }) {
    const QString seconds = row.seconds ? QString::number(*row.seconds) : QStringLiteral("none");
    EXPECT_EQ(BabyCareLogic::intervalText(row.seconds), QString::fromUtf8(row.text)) << seconds.toStdString();
    EXPECT_EQ(BabyCareLogic::intervalTips(kCryDetection, row.seconds), QString::fromUtf8(row.cryTip)) << seconds.toStdString();
    EXPECT_EQ(BabyCareLogic::intervalTips(kNoiseDetection, row.seconds), QString::fromUtf8(row.noiseTip))
        << seconds.toStdString();
  }
}

class CareAndFollowCamsimTest : public camsim_page::CamsimPageFixture {
 protected:
  // Runs once for the whole suite, so a value or fault set on a camera can outlast the test that
  // set it. That is why the tests use several ids and set a fault back to "none" when they are
  // done with it.
  static void SetUpTestSuite() {
    // BCRY1/BCRY2: baby-care cameras (camsim answers switch 0, sensitivity 2, interval 30
    // until a set); BCNOT: no baby care. HFRM1: framing, tracking and zoom tracking.
    startCameras(nlohmann::json::parse(R"({"devices": [
      {"id": "BCRY1", "password": "pw", "status": {"bm1_support": "1"}},
      {"id": "BCRY2", "password": "pw", "status": {"bm1_support": "1"}},
      {"id": "BCRY3", "password": "pw", "status": {"bm1_support": "1"}, "params": {"noise_interval": "600"}},
      {"id": "HFRM1", "password": "pw",
       "status": {"support_humanoidFrame": "1", "support_humanoid_zoom": "1", "support_humanDetect": "1"}}]})"));
  }
  // Runs before SetUp(), so the base fixture finds the real settings provider and the window size
  // already in place.
  CareAndFollowCamsimTest() {
    settingProvider_ = settings_;
    windowSize_ = QSize(1200, 800);
  }

  // The language provider is registered before the controller is made, so the controller can find
  // it from the start.
  void SetUp() override {
    CamsimPageFixture::SetUp();
    locator_->put<model::ILanguageProvider>(language_);
    logic_ = std::make_shared<AppDeviceMonitorLogic>();
  }
  // The message is hidden because the next test would otherwise read this one's text. The
  // controller is closed and released while the base fixture's world still exists.
  void TearDown() override {
    core::Snack::hide();
    if (logic_) logic_->onClose();
    logic_.reset();
    CamsimPageFixture::TearDown();
  }

  // A listed camera with a connected session and its status read, selected.
  model::ModelPtr select(const std::string& id) {
    // The baby-care command set is made when the kept capability is on at connection.
    EXPECT_TRUE(stores::Preferences::instance().set(stores::keys::supportBabyCare, id, std::optional<bool>(true)));
    // A failed connection is passed on as null, which the tests check before they use the model.
    auto model = connectedCamera(id, true);
    if (!model) return nullptr;
    model->name.set(id);
    return selectListed(std::make_shared<model::DeviceDesktop>(model));
  }
  // Selects a baby-care camera and waits for both rows' loads.
  model::ModelPtr loadedCare(const std::string& id) {
    // In these 4120 commands, 4 reads and 3 writes cry detection, while 6 reads and 5 writes noise
    // detection. Seeing command 6 in the log first shows that the loads have begun; the two
    // request flags could otherwise be down simply because nothing had started.
    auto device = select(id);
    if (!device) return nullptr;
    // Has to be set before onInit(): for a device without baby care no 4120 command is sent at
    // all.
    device->isSupportBabyCare.set(true);
    logic_->onInit();
    EXPECT_FALSE(commandsWith(id, "cmd=4120&command=6&", 10000).empty());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !logic_->cryDetection().request.value() && !logic_->noiseDetection().request.value(); }, 10000));
    return device;
  }
  // The text is the command and its subcommand, as in "4120/3". The state "unanswered" holds the
  // reply back, "refuse" has the camera turn the command down, and "none" ends the fault.
  bool fault(const std::string& id, const char* text, const char* state) {
    return camsim_->control({{"cmd", "trans_fault"}, {"device", id}, {"text", text}, {"state", state}});
  }
  // Tests call markLog() just before the step they count, so that earlier commands with the same
  // text do not add to the number.
  size_t sent(const std::string& id, const std::string& part) { return commandsWith(id, part).size(); }

  std::shared_ptr<model::DeviceSettingProvider> settings_ = std::make_shared<model::DeviceSettingProvider>();
  std::shared_ptr<StoredLanguage> language_ = std::make_shared<StoredLanguage>();
  std::shared_ptr<AppDeviceMonitorLogic> logic_;
};

TEST_F(CareAndFollowCamsimTest, TheCrySwitchSendsTheThreeValuesAndMovesOnlyWithTheAnswer) {
  auto device = loadedCare("BCRY1");
  ASSERT_TRUE(device);
  CryDetectionLogic& cry = logic_->cryDetection();
  // A reference to the device's own record. The next check confirms that the row's logic holds the
  // same object, so what the logic changes is seen through it.
  const model::SettingsItemModel& record = *device->cryDetectSettings;
  EXPECT_EQ(cry.settings.value(), device->cryDetectSettings);
  EXPECT_EQ(record.switchFlag.value(), false);
  EXPECT_EQ(record.sensitivity.value(), 2);
  EXPECT_EQ(record.interval.value(), 30);
  EXPECT_EQ(BabyCareLogic::intervalTips(cry.kind(), record.interval.value()), QStringLiteral("5分钟内不会提醒用户宝宝哭了"));

  // The camera holds its answer back: the switch stays where the camera was.
  ASSERT_TRUE(fault("BCRY1", "4120/3", "unanswered"));
  camsim_->markLog();
  // Launched and not awaited, so that the test can look at the flags and the switch while the
  // camera's answer is still outstanding.
  core::launch(cry.control(true), "test");
  ASSERT_FALSE(commandsWith("BCRY1", "cmd=4120&command=3&", 5000).empty());
  // Both flags are up during a write, yet the record still holds the camera's last value. The
  // switch moves with the answer and not with the click.
  EXPECT_TRUE(cry.request.value());
  EXPECT_TRUE(cry.writing.value());
  EXPECT_EQ(record.switchFlag.value(), false);
  // A second change meanwhile sends nothing.
  core::launch(cry.selectInterval(600), "test");
  // Waits for the unanswered write to give up. The count of one that follows also shows that the
  // interval change made meanwhile was dropped and not queued.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !cry.writing.value(); }, 10000));
  EXPECT_EQ(record.switchFlag.value(), false);  // unanswered: not taken
  EXPECT_EQ(sent("BCRY1", "cmd=4120&command=3&"), 1u);
  EXPECT_EQ(snackText(), QStringLiteral("设置失败"));
  // Hidden here so that the empty text checked after the next write proves that the write raised
  // no message of its own.
  core::Snack::hide();

  ASSERT_TRUE(fault("BCRY1", "4120/3", "none"));
  camsim_->markLog();
  core::launch(cry.control(true), "test");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !cry.request.value(); }, 10000));
  // The command carries the three values together: the new switch value 1 with the sensitivity 2
  // and interval 30 that were read from the camera.
  EXPECT_EQ(sent("BCRY1", "trans_cmd_string.cgi?cmd=4120&command=3&switch_flag=1&sensitivity=2&interval=30&"), 1u);
  EXPECT_EQ(record.switchFlag.value(), true);
  EXPECT_EQ(snackText(), QString());

  // One value: sent with the other two as the camera has them.
  camsim_->markLog();
  // The switch value is now 1 because the previous answer was taken into the record. 600 s then
  // reads as 10 minutes.
  EXPECT_TRUE(await(cry.selectInterval(600)));
  EXPECT_EQ(sent("BCRY1", "cmd=4120&command=3&switch_flag=1&sensitivity=2&interval=600&"), 1u);
  EXPECT_EQ(BabyCareLogic::intervalText(record.interval.value()), QStringLiteral("10min"));
}

TEST_F(CareAndFollowCamsimTest, ARefusedValueShowsTheFailureOnceAndKeepsTheCamerasValue) {
  auto device = loadedCare("BCRY2");
  ASSERT_TRUE(device);
  // Uses the noise record of BCRY2; the next test works on the same camera's cry record.
  NoiseDetectionLogic& noise = logic_->noiseDetection();
  const model::SettingsItemModel& record = *device->noiseDetectSettings;
  ASSERT_EQ(record.sensitivity.value(), 2);
  ASSERT_TRUE(fault("BCRY2", "4120/5", "refuse"));
  camsim_->markLog();
  // The choice dialog answers "低".
  noise.setChooser([](QString title, std::vector<CareChoice> choices,
                      std::optional<int64_t> current) -> QCoro::Task<std::optional<int64_t>> {
    EXPECT_EQ(title, QStringLiteral("灵敏度"));
    EXPECT_EQ(choices.size(), 3u);
    EXPECT_EQ(current, 2);
    co_return int64_t{0};
  });
  EXPECT_TRUE(await(noise.changeSensitivity()));
  // The chosen 0 goes out beside the unchanged switch and interval. The camera refuses it, so the
  // record stays at 2 and the writing flag comes down again.
  EXPECT_EQ(sent("BCRY2", "cmd=4120&command=5&switch_flag=0&sensitivity=0&interval=30&"), 1u);
  EXPECT_EQ(record.sensitivity.value(), 2);
  EXPECT_EQ(snackText(), QStringLiteral("设置失败"));
  EXPECT_FALSE(noise.writing.value());
  // The camera serves the next test too, so the refusal must not stay in force.
  ASSERT_TRUE(fault("BCRY2", "4120/5", "none"));
}

TEST_F(CareAndFollowCamsimTest, AFailedReadKeepsEveryWriteBack) {
  // Set before the device is loaded, so that the very first read of cry detection fails.
  ASSERT_TRUE(fault("BCRY2", "4120/4", "refuse"));
  auto device = loadedCare("BCRY2");
  ASSERT_TRUE(device);
  CryDetectionLogic& cry = logic_->cryDetection();
  const model::SettingsItemModel& record = *device->cryDetectSettings;
  // Nothing was read, so the value is unset. A write needs all three values, and sending it now
  // would mean making up the other two.
  EXPECT_FALSE(record.sensitivity.value());
  camsim_->markLog();
  EXPECT_TRUE(await(cry.control(true)));
  // It read again, that read failed too, and nothing was written.
  EXPECT_EQ(sent("BCRY2", "cmd=4120&command=4&"), 1u);
  EXPECT_EQ(sent("BCRY2", "cmd=4120&command=3&"), 0u);
  EXPECT_EQ(snackText(), QStringLiteral("设置失败"));
  // Compared with true rather than false, because after a failed read the flag may be unset as
  // well as off.
  EXPECT_NE(record.switchFlag.value(), true);
  EXPECT_FALSE(cry.request.value());
  core::Snack::hide();

  // Once the camera answers the read, the write goes out with what it reported.
  ASSERT_TRUE(fault("BCRY2", "4120/4", "none"));
  camsim_->markLog();
  // The missing values are read first and the write follows in the same call: one command 4, then
  // one command 3 with the switch 0 and interval 30 just reported and the chosen sensitivity 0.
  EXPECT_TRUE(await(cry.selectSensitivity(0)));
  EXPECT_EQ(sent("BCRY2", "cmd=4120&command=4&"), 1u);
  EXPECT_EQ(sent("BCRY2", "cmd=4120&command=3&switch_flag=0&sensitivity=0&interval=30&"), 1u);
  EXPECT_EQ(record.sensitivity.value(), 0);
}

TEST_F(CareAndFollowCamsimTest, BothRowsShowWhatTheCameraReportsAndOfferTheirChoices) {
  auto device = select("BCRY3");
  ASSERT_TRUE(device);
  device->isSupportBabyCare.set(true);
  // The page is constructed without arguments, so the controller is registered first for it to be
  // found.
  locator_->put<AppDeviceMonitorLogic>(logic_);
  logic_->onInit();
  ASSERT_FALSE(commandsWith("BCRY3", "cmd=4120&command=6&", 10000).empty());
  // The switches are turned on only after the load has finished, since a change made during a
  // request can be dropped.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !logic_->noiseDetection().request.value(); }, 10000));
  // Both detections on, so both rows show their settings.
  EXPECT_TRUE(await(logic_->cryDetection().control(true)));
  EXPECT_TRUE(await(logic_->noiseDetection().control(true)));
  // Owned by the test body, so the page is gone before TearDown() closes the controller it shows.
  auto page = std::make_unique<AppDeviceMonitorPage>();
  page->resize(720, 1000);
  page->build();
  page->show();
  page->rebuildNow();
  QCoreApplication::processEvents();
  QWidget* cryRow = page->findChild<QWidget*>("CryDetection");
  QWidget* noiseRow = page->findChild<QWidget*>("NoiseDetection");
  ASSERT_TRUE(cryRow && noiseRow);
  EXPECT_TRUE(cryRow->findChild<QWidget*>("CryDetectionSettings")->isVisible());
  // Reads the text at the end of a settings row. The rows are found by object name, so renaming
  // them in the page breaks these lookups.
  const auto value = [](QWidget* row, const char* name) {
    return row->findChild<QPushButton*>(name)->findChild<QLabel*>("rowValue")->text();
  };
  // Sensitivity 2 reads as "高" and cry detection's 30 s as 5min. Noise detection starts at 600 s,
  // set in this camera's parameters, and reads as 10min.
  EXPECT_EQ(value(cryRow, "CryDetectionSensitivity"), QStringLiteral("高"));
  EXPECT_EQ(value(cryRow, "CryDetectionInterval"), QStringLiteral("5min"));
  EXPECT_EQ(value(noiseRow, "NoiseDetectionInterval"), QStringLiteral("10min"));
  EXPECT_EQ(noiseRow->findChild<QPushButton*>("NoiseDetectionInterval")->findChild<QLabel*>("rowHint")->text(),
            QStringLiteral("10分钟内不会提醒用户"));

  // A click beside the choice dialog closes it and sends nothing.
  camsim_->markLog();
  noiseRow->findChild<QPushButton*>("NoiseDetectionInterval")->click();
  // The dialog may delete itself on closing. A QPointer then turns null, where a plain pointer
  // would dangle in the wait below.
  QPointer<QDialog> dialog;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = openDialog("careChoiceDialog")) != nullptr; }, 5000));
  auto* card = dialog->findChild<QWidget*>("dialogCard");
  ASSERT_TRUE(card);
  // Makes sure that the point about to be clicked really lies beside the card.
  ASSERT_FALSE(card->geometry().contains(QPoint(5, 5)));
  QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isNull() || !dialog->isVisible(); }, 5000));
  // A command sent late would still arrive within this pause, which gives the count of zero its
  // meaning.
  QTest::qWait(300);
  EXPECT_EQ(sent("BCRY3", "cmd=4120&command=5&"), 0u);

  // The interval dialog of noise detection marks 600.
  noiseRow->findChild<QPushButton*>("NoiseDetectionInterval")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = openDialog("careChoiceDialog")) != nullptr; }, 5000));
  card = dialog->findChild<QWidget*>("dialogCard");
  ASSERT_TRUE(card);
  EXPECT_LE(card->width(), 360);
  // Collects the choices in the order in which the dialog holds them and adds a star to the chosen
  // one. Exactly one star is expected, on 600.
  std::vector<std::string> marked;
  for (auto* row : dialog->findChildren<QPushButton*>())
    if (row->objectName().startsWith("careChoice"))
      marked.push_back(row->objectName().toStdString() + (row->property("chosen").toBool() ? "*" : ""));
  EXPECT_EQ(marked, (std::vector<std::string>{"careChoice0", "careChoice60", "careChoice300", "careChoice600*",
                                              "careChoice900"}));
  (void)testsupport::grabWidgetPng(page.get(), QStringLiteral("device-monitor-baby-care"));
  (void)testsupport::grabWidgetPng(dialog.data(), QStringLiteral("device-monitor-baby-care-interval"));
  camsim_->markLog();
  dialog->findChild<QPushButton*>("careChoice900")->click();
  // The row changes only after the camera's answer, so its new text also marks the end of the
  // write. 900 s reads as 15min.
  ASSERT_TRUE(QTest::qWaitFor([&] { return value(noiseRow, "NoiseDetectionInterval") == QStringLiteral("15min"); }, 10000));
  EXPECT_EQ(sent("BCRY3", "cmd=4120&command=5&switch_flag=1&sensitivity=2&interval=900&"), 1u);

  // Switching cry detection off by its switch hides its settings once the camera took it.
  auto* toggle = cryRow->findChild<QCheckBox*>("careSwitch");
  ASSERT_TRUE(toggle && toggle->isChecked());
  toggle->click();
  // The flag is optional: an unset value does not equal false, so the wait ends only with a
  // reported off.
  ASSERT_TRUE(QTest::qWaitFor([&] { return device->cryDetectSettings->switchFlag.value() == false; }, 10000));
  QCoreApplication::processEvents();
  EXPECT_FALSE(toggle->isChecked());
  EXPECT_FALSE(cryRow->findChild<QWidget*>("CryDetectionSettings")->isVisible());
}

TEST_F(CareAndFollowCamsimTest, TheFramingSwitchSendsItsCommandAndShowsWhatTheReplyReports) {
  auto device = select("HFRM1");
  ASSERT_TRUE(device);
  // The three capabilities are set by hand before onInit(), which then reads the states. Both
  // states are optional, so having a value shows that the read has come back.
  device->supportHumanoidFrame.set(1);
  device->supportHumanoidZoom.set(1);
  device->supportHumanDetect.set(1);
  logic_->onInit();
  ASSERT_TRUE(QTest::qWaitFor([&] { return device->humanFrame.value() && device->humanZoomStatus.value(); }, 10000));
  EXPECT_EQ(device->humanFrame.value(), 0);
  EXPECT_TRUE(commandsWith("HFRM1", "cmd=4120&").empty());  // no baby care: nothing read
  HumanFollowLogic& follow = logic_->humanFollow();
  // The dialog is held by a plain pointer and deleted at the end of the test. Its card takes half
  // the window's width, here 600 of 1200.
  QDialog* dialog = buildFollowDialog(follow, device, FollowKind::framing, &window_);
  dialog->show();
  auto* card = dialog->findChild<QWidget*>("humanFramDialog");
  auto* toggle = dialog->findChild<QCheckBox*>("followSwitch");
  auto* busy = dialog->findChild<QWidget*>("followBusy");
  ASSERT_TRUE(card && toggle && busy);
  EXPECT_FALSE(toggle->isChecked());
  EXPECT_EQ(card->width(), window_.width() / 2);
  QTest::qWait(100);
  (void)testsupport::grabWidgetPng(card, QStringLiteral("device-monitor-framing"));

  camsim_->markLog();
  toggle->click();
  ASSERT_FALSE(commandsWith("HFRM1", "trans_cmd_string.cgi?cmd=2126&command=0&bHumanoidFrame=1&", 5000).empty());
  // While the command is under way the busy sign is shown, and the switch comes back once loading
  // ends.
  EXPECT_TRUE(follow.humanFramingLoading.value());
  EXPECT_TRUE(busy->isVisible());
  // Zoom tracking shares the command and its answers: it waits for framing.
  EXPECT_FALSE(follow.switchAllowed(FollowKind::zoom));
  EXPECT_TRUE(follow.switchAllowed(FollowKind::tracking));
  // Ends without sending anything because framing still holds the shared command. Tracking is not
  // held up by it.
  EXPECT_TRUE(await(follow.setZoomTracking(true)));
  EXPECT_TRUE(commandsWith("HFRM1", "humanoid_zoom=").empty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !follow.humanFramingLoading.value(); }, 10000));
  EXPECT_EQ(device->humanFrame.value(), 1);
  EXPECT_TRUE(toggle->isVisible());
  EXPECT_TRUE(toggle->isChecked());

  // A refused change shows no message and the state the camera last reported.
  ASSERT_TRUE(fault("HFRM1", "2126/0", "refuse"));
  toggle->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !follow.humanFramingLoading.value(); }, 10000));
  EXPECT_EQ(device->humanFrame.value(), 1);
  EXPECT_TRUE(toggle->isChecked());
  EXPECT_EQ(snackText(), QString());

  // A camera that never answers: the spinner stays for the provider's wait and 500 ms
  // more, then the switch and the row's text show the state last reported, no message.
  {
    // Installed before the click, so that the waits started by it run on this clock. The camera's
    // traffic and qWait() still take real time, which is why both kinds of waiting appear here.
    core::FakeClock clock;
    core::ScopedClock scoped(clock);
    ASSERT_TRUE(fault("HFRM1", "2126/0", "unanswered"));
    camsim_->markLog();
    toggle->click();
    ASSERT_FALSE(commandsWith("HFRM1", "bHumanoidFrame=0&", 5000).empty());
    const auto started = clock.monotonic();
    clock.advance(1s);
    // Lets real events through after the jump of one second, so that anything due by then has had
    // its chance to run.
    QTest::qWait(100);
    EXPECT_TRUE(follow.humanFramingLoading.value()) << "no answer yet";
    EXPECT_TRUE(busy->isVisible());
    // Moves the fake clock on by 100 ms with each poll and lets events run in between, so timers
    // that start one after the other can all come due.
    ASSERT_TRUE(QTest::qWaitFor([&] {
      clock.advance(100ms);
      return !follow.humanFramingLoading.value();
    }, 20000));
    // Only a lower bound: the first second, in which loading was still up, plus the 500 ms for
    // which the spinner stays on afterwards.
    EXPECT_GE(clock.monotonic() - started, 1500ms);
    EXPECT_EQ(device->humanFrame.value(), 1);
    EXPECT_TRUE(toggle->isVisible());
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(followStateName(device->humanFrame.value()), QStringLiteral("开启"));
    EXPECT_EQ(snackText(), QString());
  }
  // Cleared so that the zoom command, which uses the same 2126/0, is answered again.
  ASSERT_TRUE(fault("HFRM1", "2126/0", "none"));

  // Zoom tracking, once framing is done, sends its own value.
  camsim_->markLog();
  EXPECT_TRUE(await(follow.setZoomTracking(true)));
  EXPECT_EQ(sent("HFRM1", "trans_cmd_string.cgi?cmd=2126&command=0&humanoid_zoom=1&"), 1u);
  EXPECT_EQ(device->humanZoomStatus.value(), 1);
  delete dialog;
}

TEST_F(CareAndFollowCamsimTest, TheFramingPictureFollowsTheLanguageAndTheZoomDialogItsSize) {
  const LocaleBack back;
  // Built without a session, since the dialogs are only looked at here and no command is sent.
  auto device = std::make_shared<model::DeviceModel>("ORCAM1", nullptr);
  HumanFollowLogic& follow = logic_->humanFollow();
  struct Case {
    const char* ui;
    std::optional<std::string> stored;
    FollowKind kind;
    const char* picture;
  };
  // The stored language wins over the interface's: "en" with "pl" stored gets the Polish picture.
  // With nothing stored the interface decides, so "pl" alone gets it too. "zh,CN" leads to the
  // plain picture.
  for (const Case& row : {
           Case{"en", std::nullopt, FollowKind::framing, "icons/d_set_frame.png"},
           Case{"pl", std::nullopt, FollowKind::framing, "icons/d_set_frame_pl-2.png"},
           Case{"en", "pl", FollowKind::framing, "icons/d_set_frame_pl-2.png"},
           Case{"zh", "zh,CN", FollowKind::tracking, "icons/d_set_track.png"},
           Case{"de", "pl", FollowKind::tracking, "icons/d_set_track_pl-2.png"},
       }) {
    shell::AppTranslationService::setCurrentLocale(shell::UiLocale{row.ui, "", ""});
    language_->code = row.stored;
    // Cleared so that the language read for the previous row cannot decide this row's picture.
    follow.LanguageCode.set(std::nullopt);
    QDialog* dialog = buildFollowDialog(follow, device, row.kind, &window_);
    auto* picture = dialog->findChild<QLabel*>("followPicture");
    ASSERT_TRUE(picture);
    // The stored language is read when the dialog opens; the picture follows it.
    follow.getappLanguageCode();
    // The property gives the path of the chosen picture; the next check shows that a picture was
    // really loaded from it.
    EXPECT_EQ(picture->property("picture").toString(), QString::fromLatin1(row.picture)) << row.ui;
    EXPECT_FALSE(picture->pixmap().isNull()) << row.picture;
    EXPECT_EQ(picture->size(), QSize(600, 337));
    // "OR" devices show no second line.
    EXPECT_EQ(dialog->findChild<QLabel*>("followSecond")->text(), QString());
    // The dialog's parent is the fixture's window, so without this it would stay alive under that
    // window beside the next row's dialog.
    delete dialog;
  }
  shell::AppTranslationService::setCurrentLocale(std::nullopt);
  device->name.set("Garden pan-tilt");
  device->humanZoomStatus.set(2);  // not 1: off
  // The zoom dialog has two sizes: 500 by 550 in the large window and 420 by 450 in the small one.
  for (const auto& [window, size] : {std::pair{QSize(1200, 800), QSize(500, 550)}, std::pair{QSize(600, 600), QSize(420, 450)}}) {
    window_.resize(window);
    QDialog* dialog = buildFollowDialog(follow, device, FollowKind::zoom, &window_);
    auto* card = dialog->findChild<QWidget*>("zoomTrackDialog");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->size(), size);
    EXPECT_FALSE(dialog->findChild<QCheckBox*>("followSwitch")->isChecked());
    auto* animation = dialog->findChild<QLabel*>("followPicture");
    ASSERT_TRUE(animation);
    // A movie object can exist without a readable file behind it, so its validity is checked as
    // well.
    EXPECT_TRUE(animation->movie() && animation->movie()->isValid());
    // One picture is enough, so the dialog is shown and grabbed in the large window only.
    if (window.width() == 1200) {
      dialog->show();
      QTest::qWait(100);
      (void)testsupport::grabWidgetPng(card, QStringLiteral("device-monitor-zoom-tracking"));
    }
    delete dialog;
  }
}

}  // namespace
}  // namespace pages::care_and_follow_camsim_test
