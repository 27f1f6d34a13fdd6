// The detection-area dialog against camsim with the real sessions and settings provider:
// a save writes every sensor's 18 row words (motion "md_" with command 0, people "pd_"
// with command 2) and the dialog opened again shows them; a refusal of the second of
// three sensors keeps the first stored and the dialog open; a refused read, or one with
// a word no camera sends, is the error view with Save disabled and nothing written; the
// off-post and face areas use their own codes and prefixes.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "camsim_page_fixture.h"
#include "core/overlay_messages.h"
#include "core/scoped_locator.h"
#include "device/commands/camera_command.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_monitor/detection_area/detection_area_dialog.h"
#include "pages/app_device_monitor/detection_area/detection_area_state.h"
#include "pages/app_device_monitor/detection_area/detection_grid_editor.h"
#include "stores/device_manager.h"
#include "widget_grab.h"

namespace pages::detection_area_camsim_test {
namespace {

using device::CameraConnectState;
using detection_grid::Cells;
using namespace std::chrono_literals;

using camsim_page::snackText;

// Answers the open yes-or-no question with its confirming button.
bool confirmQuestion() {
  QPushButton* confirm = nullptr;
  const bool shown = QTest::qWaitFor(
      [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
          if (top->isVisible())
            if (auto* button = top->findChild<QPushButton*>("confirm")) confirm = button;
        return confirm != nullptr;
      },
      5000);
  if (shown) confirm->click();
  return shown;
}

// Cells 0 and 1 of row 0 and the whole of row 2 painted.
std::vector<int64_t> seededRows() {
  std::vector<int64_t> rows(18, 0x3fffff);
  rows[0] = 0x0fffff;
  rows[2] = 0;
  return rows;
}

class DetectionAreaCamsimTest : public camsim_page::CamsimPageFixture {
 protected:
  static void SetUpTestSuite() {
    nlohmann::json seeded = nlohmann::json::array();
    for (int64_t row : seededRows()) seeded.push_back(row);
    // DAZA: two sensors, sensor 0's motion zone seeded. DAZB: three sensors. DAZC: two.
    // DAZD: one.
    startCameras({{"devices",
                  {{{"id", "DAZA"}, {"password", "pw"}, {"status", {{"support_mutil_sensor_stream", "1"}}},
                    {"families",
                     {{"trans_cmd_string.cgi", {{"zones", {{{"command", 0}, {"sensor", 0}, {"rows", seeded}}}}}}}}},
                   {{"id", "DAZB"}, {"password", "pw"}, {"status", {{"support_mutil_sensor_stream", "3"}}}},
                   {{"id", "DAZC"}, {"password", "pw"}, {"status", {{"support_mutil_sensor_stream", "1"}}}},
                   {{"id", "DAZD"}, {"password", "pw"}},
                   {{"id", "DAZE"},
                    {"password", "pw"},
                    {"status",
                     {{"support_mutil_sensor_stream", "1"},
                      {"support_departDetect", "1"},
                      {"support_Face_Recognition", "1"}}}},
                   unreadable("DAZF", -1),
                   unreadable("DAZG", int64_t{1} << 33),
                   unreadable("DAZH", "12ab")}}});
  }
  DetectionAreaCamsimTest() {
    settingProvider_ = settings_;
    windowSize_ = QSize(1400, 900);
  }
  // A camera with one sensor whose motion zone reports `word` for row 3.
  static nlohmann::json unreadable(const char* id, nlohmann::json word) {
    nlohmann::json rows = nlohmann::json::array();
    for (int row = 0; row < 18; ++row) rows.push_back(row == 3 ? word : nlohmann::json(0x3fffff));
    return {{"id", id},
            {"password", "pw"},
            {"families", {{"trans_cmd_string.cgi", {{"zones", {{{"command", 0}, {"sensor", 0}, {"rows", rows}}}}}}}}};
  }

  void TearDown() override {
    dialog_.reset();
    CamsimPageFixture::TearDown();
  }

  // A listed camera with a connected session; `stream` is the sensor kind its status
  // reports.
  model::ModelPtr camera(const std::string& id, int64_t stream) {
    auto model = connectedCamera(id, false);
    if (!model) return nullptr;
    model->name.set(id);
    model->supportMutilSensorStream.set(stream);
    return model;
  }

  // Opens the dialog and waits for its load.
  DetectionAreaDialog& open(const model::ModelPtr& model, CustomAreaType type = CustomAreaType::MoveDetect) {
    dialog_ = std::make_unique<DetectionAreaDialog>(model, type, nullptr, nullptr, &window_);
    dialog_->resize(1100, 720);
    dialog_->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog_->state().loading(); }, 20000));
    return *dialog_;
  }
  QStackedWidget* body() { return dialog_->findChild<QStackedWidget*>("detectionAreaBody"); }
  QPushButton* save() { return dialog_->findChild<QPushButton*>("detectionAreaSave"); }

  std::vector<std::string> zoneWrites(const std::string& id, std::vector<int> commands = {0, 2}) {
    std::vector<std::string> writes;
    for (const auto& entry : camsim_->commands(id)) {
      const std::string text = entry.value("command", "");
      for (int command : commands)
        if (text.find("cmd=2123&command=" + std::to_string(command) + "&") != std::string::npos) writes.push_back(text);
    }
    return writes;
  }
  std::vector<int64_t> keptRows(const std::string& id, const std::string& scope, const char* prefix) {
    const auto values = keptValues(id);
    std::vector<int64_t> rows;
    for (int row = 0; row < 18; ++row) {
      const std::string key = scope + prefix + "reign" + std::to_string(row);
      rows.push_back(values.contains(key) ? std::stoll(values.at(key).get<std::string>()) : -1);
    }
    return rows;
  }

  std::shared_ptr<model::DeviceSettingProvider> settings_ = std::make_shared<model::DeviceSettingProvider>();
  std::unique_ptr<DetectionAreaDialog> dialog_;
};

TEST_F(DetectionAreaCamsimTest, ASaveWritesEverySensorsRowsAndTheDialogShowsThemAgain) {
  const auto model = camera("DAZA", 1);
  ASSERT_TRUE(model);
  auto& dialog = open(model);
  ASSERT_EQ(dialog.state().sessions().size(), 2u);
  EXPECT_EQ(*dialog.state().sessions()[0].blockedCells, DetectionAreaDialogState::_decodeRecords(seededRows()));
  EXPECT_TRUE(dialog.state().sessions()[1].blockedCells->empty()) << "an unwritten zone is wholly watched";
  EXPECT_EQ(body()->currentIndex(), 2);

  // Paint on the second sensor: the chip, then two taps on the editor.
  dialog.findChild<QPushButton*>("detectionAreaSensor1")->click();
  ASSERT_EQ(dialog.state().activeIndex(), 1);
  auto& editor = dialog.editor();
  const QSizeF size = editor.size();
  ASSERT_GT(size.width(), 100);
  editor.pointerDown({1, 1});
  editor.pointerDown({size.width() - 1, size.height() - 1});
  const Cells painted{0, 395};
  EXPECT_EQ(*dialog.state().sessions()[1].blockedCells, painted);
  dialog.findChild<QPushButton*>("detectionAreaSensor0")->click();
  QTest::qWait(50);
  testsupport::grabWidgetPng(&dialog, QStringLiteral("detection_area_painted"));
  dialog.findChild<QPushButton*>("detectionAreaSensor1")->click();

  save()->click();
  ASSERT_TRUE(confirmQuestion());
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.result() == QDialog::Accepted && !dialog.isVisible(); }, 20000));
  const auto writes = zoneWrites("DAZA");
  ASSERT_EQ(writes.size(), 2u);
  std::string expected = "trans_cmd_string.cgi?cmd=2123&command=0&sensor=0&";
  for (size_t row = 0; row < 18; ++row)
    expected += "md_reign" + std::to_string(row) + "=" + std::to_string(seededRows()[row]) + "&";
  EXPECT_NE(writes[0].find(expected), std::string::npos) << writes[0];
  EXPECT_NE(writes[1].find("cmd=2123&command=0&sensor=1&md_reign0=2097151&"), std::string::npos) << writes[1];
  EXPECT_EQ(keptRows("DAZA", "zone/0/1/", "md_"), DetectionAreaDialogState::_encodeRecords(painted));
  EXPECT_EQ(keptRows("DAZA", "zone/0/0/", "md_"), seededRows());

  auto& again = open(model);
  ASSERT_EQ(again.state().sessions().size(), 2u);
  EXPECT_EQ(*again.state().sessions()[1].blockedCells, painted);
  EXPECT_EQ(again.state().sessions()[1].originalBlockedCells, painted);

  // The people's zone: command 2, "pd_", and no question when nothing is painted.
  auto& human = open(model, CustomAreaType::HumanDetect);
  ASSERT_EQ(human.state().sessions().size(), 2u);
  save()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return human.result() == QDialog::Accepted; }, 20000));
  const auto all = zoneWrites("DAZA");  // what was sent since the last look at the kept values
  ASSERT_EQ(all.size(), 2u);
  EXPECT_NE(all.back().find("cmd=2123&command=2&sensor=1&pd_reign0=4194303&"), std::string::npos);
  EXPECT_EQ(keptRows("DAZA", "zone/2/0/", "pd_"), std::vector<int64_t>(18, 0x3fffff));
}

TEST_F(DetectionAreaCamsimTest, TheSecondOfThreeSensorsRefusingKeepsTheFirstAndTheDialogOpen) {
  const auto model = camera("DAZB", 3);
  ASSERT_TRUE(model);
  ASSERT_TRUE(camsim_->control({{"cmd", "plan_fault"}, {"device", "DAZB"}, {"text", "zone/0/1"}, {"state", "refuse"}}));
  auto& dialog = open(model);
  ASSERT_EQ(dialog.state().sessions().size(), 3u);
  dialog.editor().pointerDown({1, 1});
  save()->click();
  ASSERT_TRUE(confirmQuestion());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.state().saving() && snackText() == "设置失败"; }, 20000));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(save()->isEnabled());
  EXPECT_EQ(*dialog.state().sessions()[0].blockedCells, Cells{0}) << "the edits stay";
  EXPECT_TRUE(dialog.state().sessions()[0].originalBlockedCells.empty());
  EXPECT_EQ(zoneWrites("DAZB").size(), 2u) << "nothing after the refusal";
  EXPECT_EQ(keptRows("DAZB", "zone/0/0/", "md_")[0], 0x1fffff);
  EXPECT_EQ(keptRows("DAZB", "zone/0/2/", "md_")[0], -1);
}

TEST_F(DetectionAreaCamsimTest, ARefusedReadIsTheErrorViewAndNothingIsWritten) {
  const auto model = camera("DAZC", 1);
  ASSERT_TRUE(model);
  ASSERT_TRUE(camsim_->control({{"cmd", "plan_fault"}, {"device", "DAZC"}, {"text", "zone/1/1"}, {"state", "refuse"}}));
  auto& dialog = open(model);
  EXPECT_EQ(body()->currentIndex(), 1);
  EXPECT_FALSE(save()->isEnabled());
  EXPECT_FALSE(dialog.findChild<QLabel*>("detectionAreaErrorText")->text().isEmpty());
  QTest::qWait(50);
  testsupport::grabWidgetPng(&dialog, QStringLiteral("detection_area_error"));
  save()->click();
  QTest::qWait(200);
  EXPECT_TRUE(zoneWrites("DAZC").empty());

  // "重试一次" once the camera answers: the grids, and Save again.
  ASSERT_TRUE(camsim_->control({{"cmd", "plan_fault"}, {"device", "DAZC"}, {"text", "zone/1/1"}, {"state", "none"}}));
  dialog.findChild<QPushButton*>("detectionAreaRetry")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.state().loading() && body()->currentIndex() == 2; }, 20000));
  EXPECT_EQ(dialog.state().sessions().size(), 2u);
  EXPECT_TRUE(save()->isEnabled());
}

// A word no camera sends (negative, beyond 32 bits, not a number) makes the read one that
// cannot be taken: the error view, Save disabled, nothing written.
TEST_F(DetectionAreaCamsimTest, AnUnreadableWordIsTheErrorViewAndNothingIsWritten) {
  for (const char* id : {"DAZF", "DAZG", "DAZH"}) {
    SCOPED_TRACE(id);
    const auto model = camera(id, 0);
    ASSERT_TRUE(model);
    auto& dialog = open(model);
    EXPECT_EQ(body()->currentIndex(), 1);
    EXPECT_FALSE(save()->isEnabled());
    save()->click();
    QTest::qWait(100);
    EXPECT_TRUE(zoneWrites(id).empty());
    dialog.reject();
  }
}

// "恢复默认" brings back the cells read from the camera (not an empty grid), "全部清除"
// asks and empties only the active grid, and neither sends anything.
TEST_F(DetectionAreaCamsimTest, RestoreBringsBackWhatWasReadAndClearAsksFirst) {
  const auto model = camera("DAZA", 1);
  ASSERT_TRUE(model);
  auto& dialog = open(model);
  ASSERT_EQ(dialog.state().sessions().size(), 2u);
  const Cells read = DetectionAreaDialogState::_decodeRecords(seededRows());
  const size_t writes = zoneWrites("DAZA").size();
  dialog.editor().pointerDown({dialog.editor().width() - 1.0, dialog.editor().height() - 1.0});
  EXPECT_EQ(dialog.state().sessions()[0].blockedCells->size(), read.size() + 1);
  dialog.findChild<QPushButton*>("detectionAreaRestore")->click();
  EXPECT_EQ(*dialog.state().sessions()[0].blockedCells, read);

  dialog.findChild<QPushButton*>("detectionAreaSensor1")->click();
  dialog.editor().pointerDown({1, 1});
  const Cells second = *dialog.state().sessions()[1].blockedCells;
  ASSERT_TRUE(second.count(0));
  dialog.findChild<QPushButton*>("detectionAreaSensor0")->click();
  dialog.findChild<QPushButton*>("detectionAreaClear")->click();
  ASSERT_TRUE(confirmQuestion());
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.state().sessions()[0].blockedCells->empty(); }, 5000));
  EXPECT_EQ(*dialog.state().sessions()[1].blockedCells, second) << "the other picture keeps its cells";
  EXPECT_EQ(dialog.findChild<QLabel*>("detectionAreaCounter")->text(), QStringLiteral("自定义区域: 0 / 396"));
  EXPECT_EQ(zoneWrites("DAZA").size(), writes);
}

// One sensor: no chips, and a save writes that sensor's grid alone.
TEST_F(DetectionAreaCamsimTest, ACameraWithOneSensorShowsNoChipsAndSavesItsOneGrid) {
  const auto model = camera("DAZD", 0);
  ASSERT_TRUE(model);
  auto& dialog = open(model);
  ASSERT_EQ(dialog.state().sessions().size(), 1u);
  EXPECT_TRUE(dialog.findChild<QWidget*>("detectionAreaSensors")->isHidden());
  save()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.result() == QDialog::Accepted; }, 20000));
  const auto writes = zoneWrites("DAZD");
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_NE(writes[0].find("cmd=2123&command=0&sensor=0&md_reign0=4194303&"), std::string::npos) << writes[0];
}

// The off-post and face areas: each reads and writes with its own codes and prefix on a
// camera that has the kind, and is the error view with nothing written on one that
// refuses it.
TEST_F(DetectionAreaCamsimTest, TheFurtherAreaKindsUseTheirOwnCodesAndPrefixes) {
  struct Kind {
    CustomAreaType type;
    int write;
    std::string prefix;
    QString name;
  };
  const std::vector<Kind> kinds = {
      {CustomAreaType::OffPostDetect, 4, "depart_", QStringLiteral("离岗侦测")},
      {CustomAreaType::FaceDetect, 6, "face_detect_", QStringLiteral("人脸侦测")},
      {CustomAreaType::FaceRecognition, 8, "face_recognition_", QStringLiteral("人脸识别")},
  };
  const auto model = camera("DAZE", 1);
  ASSERT_TRUE(model);
  const auto plain = camera("DAZD", 0);
  ASSERT_TRUE(plain);
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.prefix);
    auto& dialog = open(model, kind.type);
    EXPECT_EQ(dialog.findChild<QLabel*>("detectionAreaSubtitle")->text(), QStringLiteral("DAZE  ·  ") + kind.name);
    ASSERT_EQ(dialog.state().sessions().size(), 2u);
    dialog.findChild<QPushButton*>("detectionAreaSensor1")->click();
    dialog.editor().pointerDown({1, 1});
    save()->click();
    ASSERT_TRUE(confirmQuestion());
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.result() == QDialog::Accepted; }, 20000));
    const auto writes = zoneWrites("DAZE", {kind.write});
    ASSERT_EQ(writes.size(), 2u);
    const std::string command = "cmd=2123&command=" + std::to_string(kind.write);
    EXPECT_NE(writes[0].find(command + "&sensor=0&" + kind.prefix + "reign0=4194303&"), std::string::npos) << writes[0];
    EXPECT_NE(writes[1].find(command + "&sensor=1&" + kind.prefix + "reign0=2097151&"), std::string::npos) << writes[1];
    const std::string scope = "zone/" + std::to_string(kind.write) + "/1/";
    EXPECT_EQ(keptRows("DAZE", scope, kind.prefix.c_str()), DetectionAreaDialogState::_encodeRecords({0}));
    EXPECT_EQ(keptRows("DAZE", "zone/0/1/", "md_")[0], -1) << "the motion zone is untouched";

    auto& again = open(model, kind.type);
    ASSERT_EQ(again.state().sessions().size(), 2u);
    EXPECT_EQ(*again.state().sessions()[1].blockedCells, Cells{0});

    // A camera without the kind refuses the read: the error view, nothing written.
    auto& refused = open(plain, kind.type);
    EXPECT_EQ(body()->currentIndex(), 1);
    EXPECT_FALSE(save()->isEnabled());
    save()->click();
    QTest::qWait(100);
    EXPECT_TRUE(zoneWrites("DAZD", {kind.write}).empty());
    refused.reject();
  }
}

}  // namespace
}  // namespace pages::detection_area_camsim_test
