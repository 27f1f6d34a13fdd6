// The external AI command switch over a recording AI command service: consent, a start
// that fails, an edition without AI commands, the documents guide and its copy; and the
// process's stand-in, which never starts.
#include "core/service_locator.h"
#include "shell/startup/services/startup_services.h"
#include "system_settings_world.h"

namespace pages::testing {
namespace {

using core::LoadingIndicator;

class AiCommandSwitchTest : public SystemSettingsWorld {
 protected:
  void set(AppSystemSettingsLogic& logic, bool enabled) {
    bool done = false;
    logic.setAiCommandEnabled(enabled).then([&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
  }
};

TEST_F(AiCommandSwitchTest, StartReadsTheStoredSwitchAndTheDocuments) {
  ai_->stored = true;
  AppSystemSettingsLogic& logic = open();
  EXPECT_TRUE(logic.state().aiCommandEnabled.value());
  EXPECT_EQ(logic.state().aiCommandDocsDirectory.value(), "/data/AiCommandDocs");
}

TEST_F(AiCommandSwitchTest, DeclinedRiskStoresNothing) {
  aiDialogs_->consent = false;
  AppSystemSettingsLogic& logic = open();
  set(logic, true);
  EXPECT_EQ(aiDialogs_->risks, 1);
  EXPECT_TRUE(ai_->stores.empty());
  EXPECT_FALSE(ai_->started);
  EXPECT_FALSE(logic.state().aiCommandEnabled.value());
  EXPECT_FALSE(logic.state().aiCommandBusy.value());
  EXPECT_TRUE(toasts_.empty());
}

// While the risk notice is up the switch is no busy ring, and a second turn-on asks
// nothing more; the ring comes once the user consented.
TEST_F(AiCommandSwitchTest, TheSwitchIsNoRingWhileTheNoticeIsUp) {
  AppSystemSettingsLogic& logic = open();
  std::vector<bool> busyWhileAsking;
  bool secondDone = false;
  aiDialogs_->whileAsking = [&] {
    busyWhileAsking.push_back(logic.state().aiCommandBusy.value());
    logic.setAiCommandEnabled(true).then([&] { secondDone = true; });
  };
  std::vector<bool> busy;
  const auto watching = logic.state().aiCommandBusy.listen([&](bool value) { busy.push_back(value); });
  set(logic, true);
  EXPECT_TRUE(secondDone);
  EXPECT_EQ(busyWhileAsking, std::vector<bool>{false});
  EXPECT_EQ(aiDialogs_->risks, 1) << "the second change asked nothing";
  EXPECT_EQ(busy, (std::vector<bool>{true, false})) << "busy only after the consent";
  EXPECT_TRUE(ai_->started);
}

TEST_F(AiCommandSwitchTest, FailedStartShowsItsMessageAndStoresOff) {
  ai_->startWorks = false;
  ai_->failure = "pipe refused by the runner (5)";
  AppSystemSettingsLogic& logic = open();
  set(logic, true);
  EXPECT_EQ(ai_->stores, (std::vector<bool>{true, false}));
  EXPECT_FALSE(logic.state().aiCommandEnabled.value());
  EXPECT_EQ(toasts_.back(), (Toast{LoadingIndicator::Mark::error, "设置失败: pipe refused by the runner (5)"}));
  EXPECT_TRUE(aiDialogs_->guides.empty());

  ai_->failure.clear();
  set(logic, true);
  EXPECT_EQ(toasts_.back(), (Toast{LoadingIndicator::Mark::error, "设置失败"})) << "no message, no colon";
}

TEST_F(AiCommandSwitchTest, GuideCopiesExactlyTheFolderShown) {
  ai_->docs = "/home/anna/.local/share/app/AiCommandDocs";
  aiDialogs_->copy = true;
  AppSystemSettingsLogic& logic = open();
  set(logic, true);
  EXPECT_TRUE(ai_->started);
  EXPECT_TRUE(logic.state().aiCommandEnabled.value());
  ASSERT_EQ(aiDialogs_->guides.size(), 1u);
  EXPECT_EQ(clipboard_, std::vector<QString>{aiDialogs_->guides[0]});
  EXPECT_EQ(clipboard_[0], "/home/anna/.local/share/app/AiCommandDocs");
  ASSERT_GE(toasts_.size(), 2u);
  EXPECT_EQ(toasts_[toasts_.size() - 2], (Toast{LoadingIndicator::Mark::success, "设置成功"}));
  EXPECT_EQ(toasts_.back(), (Toast{LoadingIndicator::Mark::success, "复制成功"}));

  set(logic, false);
  EXPECT_EQ(ai_->stops, 1);
  EXPECT_FALSE(logic.state().aiCommandEnabled.value());
  EXPECT_EQ(ai_->stores.back(), false);

  ai_->docs.reset();
  logic.state().aiCommandDocsDirectory.set(QString());
  logic.onClickCopyAiCommandDocsDir();
  EXPECT_EQ(toasts_.back(), (Toast{LoadingIndicator::Mark::error, "技能文档目录准备失败"}));
  EXPECT_EQ(clipboard_.size(), 1u);
}

TEST_F(AiCommandSwitchTest, EditionWithoutAiSpeaksOnlyWhenTurningOn) {
  aiAllowed_ = false;
  AppSystemSettingsLogic& logic = open();
  EXPECT_FALSE(logic.state().aiCommandEnabled.value());
  EXPECT_EQ(logic.state().aiCommandDocsDirectory.value(), "");
  set(logic, false);
  EXPECT_TRUE(toasts_.empty());
  set(logic, true);
  EXPECT_EQ(toasts_, (std::vector<Toast>{{LoadingIndicator::Mark::error, "当前品牌暂不支持外部 AI 控制"}}));
  EXPECT_EQ(aiDialogs_->risks, 0);
  EXPECT_FALSE(ai_->started);
}

TEST(AiCommandStandInTest, IsOffNeverStartsAndExportsNothing) {
  const auto standIn = shell::StartupServices::standIns().aiCommand;
  ASSERT_TRUE(standIn);
  EXPECT_FALSE(standIn->isEnabled());
  bool done = false;
  standIn->start().then([&] { done = true; });
  EXPECT_TRUE(done);
  EXPECT_FALSE(standIn->isStarted());
  EXPECT_EQ(standIn->lastStartFailureMessage(), "ai_command_disabled");
  EXPECT_FALSE(standIn->ensureExported().ok());
}

}  // namespace
}  // namespace pages::testing
