// The AI detection tab as a user meets it in the demo: "设备管理" → the recorder's channel
// "Yard" (a V2 AI camera) → "智能检测" → "区域入侵" → "绘制侦测区域": one point dragged and
// "保存" reach camsim as the area text, and after "Gate" and "Yard" again the editor shows
// the polygon read back; "人形检测" switched off and on reaches camsim both times, and its
// broadcast row lists the cloud's built-in voices.
#include <gtest/gtest.h>

#include <QThread>

#include "demo_e2e_fixture.h"
#include "widget_grab.h"

namespace demo_ai_detection_e2e {

using namespace demo_e2e;

constexpr int kTabY = 60, kDeviceManageTabX = 190;
constexpr int kRowX = 1100, kNvrY = 486, kUnfoldX = 1397, kGateY = 552, kYardY = 616;
const std::string kYard = "DEMO-000105-NVR_1";

class DemoAiDetectionTest : public DemoEndToEndTest {
 protected:
  // The commands that reached the channel camera (through the NVR) holding `part`.
  std::vector<std::string> sentToYard(const std::string& part) const {
    std::vector<std::string> found;
    for (const QByteArray& line : camsimLog().split('\n')) {
      const auto entry = nlohmann::json::parse(line.toStdString(), nullptr, false);
      if (!entry.is_object() || entry.value("device", "") != kYard) continue;
      const std::string command = entry.value("command", "");
      if (command.find(part) != std::string::npos) found.push_back(command);
    }
    return found;
  }
  // The client's top-level window other than the main one (an open dialog's).
  TestDisplay::WindowId dialogWindow() const {
    TestDisplay::WindowId found = window_;
    for (const auto& top : display_->windowsOf(client_->processId()))
      if (top.id != window_) found = top.id;
    return found;
  }
};

TEST_F(DemoAiDetectionTest, TheYardChannelsAreaIsDrawnSavedAndItsHumanSwitchReachesTheCamera) {
  window_ = startDemo();
  ASSERT_NE(window_, 0u);
  const TestDisplay::Rect home = signIn(window_);
  ASSERT_GT(home.width, kLoginWidth);
  ASSERT_TRUE(firstSessionOpened());
  const auto click = [&](int x, int y) { return display_->click(home.x + x, home.y + y); };
  ASSERT_TRUE(click(kDeviceManageTabX, kTabY));
  QThread::msleep(1500);
  ASSERT_TRUE(clickDeviceManageRow("DEMO-000105-NVR"));
  QThread::msleep(1500);
  ASSERT_TRUE(click(kUnfoldX, kNvrY));
  QThread::msleep(1500);
  ASSERT_TRUE(click(kRowX, kYardY));
  // The channel's tabs settle once its details are in; the third is "智能检测".
  ASSERT_GT(shownWidget(QStringLiteral("deviceTab3"), 40000).width, 0)
      << "the channel's tabs did not settle; the client's log ends with:\n" << clientLogTail();
  QThread::msleep(1500);
  ASSERT_TRUE(clickSettled(QStringLiteral("deviceTab2")));
  QThread::msleep(1500);
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_ai_detection_tab"));
  ASSERT_TRUE(clickSettled(QStringLiteral("aiItem_v2_area"), 40000))
      << "no area intrusion entry; the client's log ends with:\n" << clientLogTail();
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_ai_detection_area"));

  // The editor with the default polygon: handle 1 dragged 60 px right and 40 px down.
  ASSERT_TRUE(clickSettled(QStringLiteral("aiDrawV2Area")));
  const TestDisplay::Rect handle = settledWidget(QStringLiteral("v2AreaHandle1"), 20000);
  ASSERT_GT(handle.width, 0) << "the area editor did not open; the client's log ends with:\n" << clientLogTail();
  const int fromX = handle.x + handle.width / 2, fromY = handle.y + handle.height / 2;
  ASSERT_TRUE(display_->drag(fromX, fromY, fromX + 60, fromY + 40));
  QThread::msleep(800);
  const TestDisplay::Rect moved = settledWidget(QStringLiteral("v2AreaHandle1"));
  EXPECT_NEAR(moved.x, handle.x + 60, 3);
  EXPECT_NEAR(moved.y, handle.y + 40, 3);
  testsupport::grabDisplayWindowPng(dialogWindow(), QStringLiteral("demo_ai_detection_area_editor"));
  const size_t before = sentToYard("cmd=4500&command=19&").size();
  ASSERT_TRUE(clickSettled(QStringLiteral("v2AreaSave")));
  ASSERT_TRUE(waitUntil([&] { return sentToYard("cmd=4500&command=19&").size() > before; }, 20000))
      << "no area reached the camera; the client's log ends with:\n" << clientLogTail();
  const std::string sent = sentToYard("cmd=4500&command=19&").back();
  EXPECT_NE(sent.find("area_x_1="), std::string::npos) << sent;
  // The dialog closes once the camera took it. "Gate", then "Yard" again: the tab loads
  // Yard afresh and reads its area back (4500/18); the editor shows the saved point.
  ASSERT_TRUE(waitUntil([&] { return shownWidget(QStringLiteral("v2AreaHandle1"), 0).width == 0; }, 15000));
  const size_t reads = sentToYard("cmd=4500&command=18&").size();
  ASSERT_TRUE(click(kRowX, kGateY));
  QThread::msleep(3000);
  ASSERT_TRUE(click(kRowX, kYardY));
  ASSERT_TRUE(waitUntil([&] { return sentToYard("cmd=4500&command=18&").size() > reads; }, 40000))
      << "Yard's area was not read again; the client's log ends with:\n" << clientLogTail();
  QThread::msleep(1500);
  ASSERT_TRUE(clickSettled(QStringLiteral("deviceTab2")));
  ASSERT_TRUE(clickSettled(QStringLiteral("aiItem_v2_area"), 40000));
  ASSERT_TRUE(clickSettled(QStringLiteral("aiDrawV2Area")));
  const TestDisplay::Rect again = settledWidget(QStringLiteral("v2AreaHandle1"), 20000);
  EXPECT_NEAR(again.x, moved.x, 4);
  EXPECT_NEAR(again.y, moved.y, 4);
  testsupport::grabDisplayWindowPng(dialogWindow(), QStringLiteral("demo_ai_detection_area_editor_again"));
  ASSERT_TRUE(clickSettled(QStringLiteral("v2AreaCancel")));
  ASSERT_TRUE(waitUntil([&] { return shownWidget(QStringLiteral("v2AreaHandle1"), 0).width == 0; }, 15000));

  // "人形检测" off, then on: each reaches the camera.
  const size_t switches = sentToYard("cmd=4500&command=11&").size();
  ASSERT_TRUE(clickSettled(QStringLiteral("aiItemSwitch_v2_human")));
  ASSERT_TRUE(waitUntil([&] { return sentToYard("cmd=4500&command=11&").size() > switches; }, 20000))
      << "the switch did not reach the camera; the client's log ends with:\n" << clientLogTail();
  ASSERT_TRUE(clickSettled(QStringLiteral("aiItemSwitch_v2_human"), 20000));
  EXPECT_TRUE(waitUntil([&] { return sentToYard("cmd=4500&command=11&").size() > switches + 1; }, 20000));
  const auto all = sentToYard("cmd=4500&command=11&");
  ASSERT_GE(all.size(), switches + 2);
  EXPECT_NE(all[switches].find("enable=0"), std::string::npos) << all[switches];
  EXPECT_NE(all[switches + 1].find("enable=1"), std::string::npos) << all[switches + 1];
  testsupport::grabDisplayWindowPng(window_, QStringLiteral("demo_ai_detection_human"));

  // The human entry's broadcast row opens the voice dialog with the cloud's two built-in
  // voices after "关闭"; "取消" closes it.
  ASSERT_TRUE(clickSettled(QStringLiteral("aiItem_v2_human")));
  ASSERT_TRUE(clickSettled(QStringLiteral("aiBroadcastRow")));
  EXPECT_GT(settledWidget(QStringLiteral("broadcastVoiceLocal1"), 20000).width, 0)
      << "the built-in voices are not listed; the client's log ends with:\n" << clientLogTail();
  EXPECT_GT(shownWidget(QStringLiteral("broadcastVoiceOff"), 0).width, 0);
  testsupport::grabDisplayWindowPng(dialogWindow(), QStringLiteral("demo_ai_detection_broadcast_dialog"));
  ASSERT_TRUE(clickSettled(QStringLiteral("broadcastVoiceCancel")));
}

}  // namespace demo_ai_detection_e2e
