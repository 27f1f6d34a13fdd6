// The live page's sub render window and page-share hooks on a fake native player and a
// real child process standing in for the sub render window (a small script that notes
// its arguments): one window at a time, the pipe server and the page scene before the
// start, the lease released when the child ends or the start fails, the payload, and
// the page-share half over fake sessions and dialogs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <nlohmann/json.hpp>

#include "await_task.h"
#include "engine/engine.h"
#include "fake_player_channel.h"
#include "live_logic_world.h"
#include "page_share/page_scene_lease_service.h"
#include "pages/app_video_preview/page_scene_leases.h"
#include "pages/app_video_preview/render_pipe_server.h"
#include "pages/app_video_preview/sub_render_process.h"
#include "pages/app_video_preview/sub_window_and_share_hooks.h"
#include "platform/platform_messenger.h"
#include "player_binding/app_player_desktop.h"
#include "translations/tr.h"

namespace pages::live_logic_test {
namespace {

using engine::EncodableList;
using engine::EncodableValue;

// The value is 4294967301, wider than 32 bits: an id cut to 32 bits on its way would arrive as 5
// and fail the comparisons below.
constexpr int64_t kSceneTexture = (int64_t{1} << 32) + 5;

// A player that is ready for page scenes. The messenger and the answers are in place before
// initialOBS, which already goes through them. A test changes an answer later by calling
// channel.answer again with the same method name.
struct SubWindowPlayer {
  SubWindowPlayer() {
    platform::setPlatformMessenger(engine.app_messenger());
    channel.answer("initialOBS", EncodableValue(true));
    channel.answer("createIpcServer", EncodableValue(true));
    channel.answer("renderRegisterRangeScene", EncodableValue(kSceneTexture));
    channel.answer("unregistRenderScene", EncodableValue(true));
    EXPECT_TRUE(testsupport::awaitTask(player.initialOBS("/tmp", 1.0, "c", "p", 64, 16, 16)).has_value());
  }
  // The messenger belongs to the engine member, which is destroyed after this body, so the global
  // pointer is cleared while it still points to a living object.
  ~SubWindowPlayer() { platform::setPlatformMessenger(nullptr); }
  size_t calls(const std::string& method) const { return channel.callsOf(method).size(); }
  // The engine stands first because the channel is built from its messenger; members go in reverse
  // order, so the engine also outlives the channel and the player.
  engine::Engine engine;
  testsupport::FakePlayerChannel channel{engine.native_messenger()};
  player_binding::AppPlayerDesktop player{"libnone.so"};
};

struct Notice {
  QString message;
  QString title;
  std::chrono::milliseconds duration;
};

// A lease service whose scenes carry a given texture id, counting releases.
class CountingLeases final : public PageSceneLeaseService {
 public:
  // Succeeds for whatever key it gets, even with the default texture of -1, so the hooks have to
  // look at the texture id themselves. The release callback holds a plain pointer to this object,
  // which must outlive the leases it gave out.
  QCoro::Task<core::Result<PageSceneLease>> acquire(PageSceneConsumerType, PageSceneKey key) override {
    PageSceneLease lease;
    lease.key = key;
    lease.textureId = texture;
    // Counts each call without merging repeats, so a lease released twice would show up in the
    // number.
    lease.release = [this] { ++released; };
    co_return core::Result<PageSceneLease>::success(lease);
  }
  int64_t texture = -1;
  int released = 0;
};

class FakeSessions final : public NoPageShareSessions {
 public:
  // Page 0 of the main window is the one page that can count as shared, and the layout plays no
  // part in the answer.
  bool isSourcePageSharing(const PageShareSource& source) const override {
    return sharing && source.type == PageShareSourceType::mainWindow && source.page == 0;
  }
  int activeSessionCount() const override { return 2; }
  QCoro::Task<core::Result<PageShareSessionSummary>> createMainWindowShare(PageShareCreateOptions options,
                                                                          int layoutType, int page) override {
    // Noted before the failure is looked at, so refused attempts are in the list as well.
    created.push_back({options.title, layoutType, page});
    // An empty code means success; another text comes back as the error code, by which the hooks
    // choose their notice.
    if (!failure.empty()) co_return core::Result<PageShareSessionSummary>::failure(failure, "it failed");
    PageShareSessionSummary session;
    session.sessionId = "s1";
    // Carried over from the options because the hooks decide by it whether the invite code is
    // shown.
    session.isPublic = options.isPublic;
    co_return core::Result<PageShareSessionSummary>::success(session);
  }
  std::optional<PageShareSessionSummary> sessionById(const std::string& id) const override {
    const auto it = sessions.find(id);
    return it == sessions.end() ? std::nullopt : std::optional<PageShareSessionSummary>(it->second);
  }
  struct Created {
    std::string title;
    int layoutType;
    int page;
  };
  bool sharing = false;
  std::string failure;
  std::vector<Created> created;
  std::map<std::string, PageShareSessionSummary> sessions;
};

class FakeDialogs final : public PageShareDialogs {
 public:
  QCoro::Task<std::optional<PageShareCreateOptions>> showPageShareCreateDialog(QWidget*, QString title) override {
    titles.push_back(title);
    // Without an answer set this returns an empty optional, which is the user cancelling the
    // dialog.
    co_return std::optional<PageShareCreateOptions>(answer);
  }
  QCoro::Task<void> showPageShareInviteCodeDialog(QWidget*, PageShareSessionSummary) override {
    ++inviteDialogs;
    co_return;
  }
  QCoro::Task<void> showPageShareManagementDialog(QWidget*,
                                                  std::function<QCoro::Task<bool>(std::string)> locate) override {
    // Kept beyond the dialog's own task, so a test can press "locate" after openManagement has
    // finished.
    locateAction = std::move(locate);
    co_return;
  }
  std::optional<PageShareCreateOptions> answer;
  std::vector<QString> titles;
  int inviteDialogs = 0;
  std::function<QCoro::Task<bool>(std::string)> locateAction;
};

class SubWindowHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    // The stand-in child: notes its arguments and its engine switch, says a line of the
    // picture road and one of no interest, then waits to be ended.
    script_ = folder_.filePath("child.sh");
    QFile file(script_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The arguments go one to a line, and the switch value has no line end, so it can be compared
    // as it stands. With exec the sleep takes over the shell's process: kill() then ends the
    // waiting program itself instead of leaving a sleep behind. The 30 seconds limit how long a
    // forgotten child can live.
    file.write(("#!/bin/sh\n"
                "printf '%s\\n' \"$@\" > '" + folder_.filePath("arguments").toStdString() + "'\n"
                "printf '%s' \"$FLUXOR_ENGINE_SWITCHES\" > '" + folder_.filePath("switches").toStdString() + "'\n"
                "echo '[LiveSceneD3D11][Lumo] child up'\n"
                "echo 'some other line'\n"
                "exec sleep 30\n").c_str());
    // Closing writes out the buffered text, and Linux refuses to run a file that is still open for
    // writing.
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    launcher_ = std::make_unique<SubRenderProcessLauncher>(script_);
    // Set before makeHooks builds the controller, so the controller's world and the hooks share
    // the same fake sessions.
    world_.pageShare = sessions_;
  }
  // Ends a child that a test left running, also after a failed assertion. The hooks drop their
  // pointer from the event loop, hence the wait, and it happens here while the player and the pipe
  // server still exist. hooks_ is null when a test never made any.
  void TearDown() override {
    if (hooks_ && hooks_->processSubView) {
      hooks_->processSubView->kill();
      (void)QTest::qWaitFor([&] { return !hooks_->processSubView; }, 5000);
    }
  }

  // Wires the hooks to the fixture's fakes; without an argument the page scenes come from the real
  // lease service over the fake player. A second call in one test replaces the hooks and takes up
  // the launcher_ of that moment. The needs are plain pointers, so what they point to must stay
  // alive as long as the hooks are used.
  SubWindowAndShareHooks& makeHooks(PageSceneLeaseService* leases = nullptr) {
    // The page's stand-in of the extension windows' service serves the pipe and starts
    // the child.
    world_.extensions = std::make_shared<NoLiveExtensionWindows>(&pipe_, launcher_.get());
    AppVideoPreviewLogic& controller = world_.makeController(&player_.player);
    countedLeases_ = std::make_shared<CountedPageSceneLeases>(*leaseService_);
    hooks_ = std::make_shared<SubWindowAndShareHooks>(SubWindowAndShareNeeds{
        &controller.state(), &controller.lift(), leases ? leases : countedLeases_.get(),
        sessions_.get(), &dialogs_, world_.extensions.get(),
        [this](const QString& message, const QString& title, std::chrono::milliseconds duration) {
          notices_.push_back({message, title, duration});
        }});
    return *hooks_;
  }
  // Compares with the translated text, so the language in use doesn't matter. It looks through the
  // notices since the last clear, which is why tests empty the list before they expect the same
  // words again.
  bool noticed(const char* key) const {
    return std::any_of(notices_.begin(), notices_.end(),
                       [&](const Notice& notice) { return notice.message == shell::trKey(key); });
  }
  // The payload the child was given, decoded.
  nlohmann::json payload() const {
    // Null means the child has not written its arguments yet, so callers can poll. The shell
    // creates the file before printf fills it, and an empty file splits into a single piece, which
    // the size check below turns away.
    QFile file(folder_.filePath("arguments"));
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.size() < 2 || lines[0] != "--sub-window" || !lines[1].startsWith("--payload=")) return nullptr;
    // "--payload=" is 10 characters long; what follows is the URL-safe form of Base64.
    const QByteArray encoded = lines[1].mid(10);
    return nlohmann::json::parse(QByteArray::fromBase64(encoded, QByteArray::Base64UrlEncoding).toStdString(),
                                 nullptr, false);
  }

  LiveLogicWorld world_;
  SubWindowPlayer player_;
  // The declaration order matters from here on: the pipe server and the lease service use the
  // player, the counted leases use the lease service, and the hooks use them all. Destruction runs
  // the other way round, so users go before what they use.
  RenderPipeServer pipe_{player_.player};
  QTemporaryDir folder_;
  QString script_;
  std::unique_ptr<SubRenderProcessLauncher> launcher_;
  std::shared_ptr<FakeSessions> sessions_ = std::make_shared<FakeSessions>();
  FakeDialogs dialogs_;
  std::shared_ptr<page_share::PageSceneLeaseService> leaseService_ =
      page_share::PageSceneLeaseService::create(player_.player);
  std::shared_ptr<CountedPageSceneLeases> countedLeases_;
  std::shared_ptr<SubWindowAndShareHooks> hooks_;
  std::vector<Notice> notices_;
};

// One window at a time: a press while it starts or runs says it is open; when the
// child ends, its page scene goes, the user is told, and a new window may open.
TEST_F(SubWindowHooksTest, OneSubRenderWindowAtATimeAndItsEndFreesItsScene) {
  SubWindowAndShareHooks& hooks = makeHooks();
  // The task is kept and not awaited: openNewWindow runs up to its first wait before it returns,
  // so the opening flag is already set in the next line.
  auto opening = hooks.openNewWindow();
  EXPECT_TRUE(hooks._subRenderWindowOpening);
  ASSERT_TRUE(testsupport::awaitTaskVoid(hooks.openNewWindow()));
  EXPECT_EQ(notices_.size(), 1u);
  EXPECT_TRUE(noticed("子渲染窗口已开启")) << "pressed while opening";
  // The second press must not have disturbed the first opening, which now runs to its end.
  ASSERT_TRUE(testsupport::awaitTaskVoid(std::move(opening)));
  ASSERT_TRUE(hooks.processSubView);
  ASSERT_TRUE(hooks._subRenderSceneLease);
  EXPECT_FALSE(hooks._subRenderWindowOpening);
  EXPECT_EQ(hooks._subRenderSceneLease->textureId, kSceneTexture);
  ASSERT_TRUE(testsupport::awaitTaskVoid(hooks.openNewWindow()));
  EXPECT_EQ(notices_.size(), 2u) << "pressed while open";

  // The page scene: the current page of the current layout, frames over the pipe.
  const auto registered = player_.channel.callsOf("renderRegisterRangeScene");
  // Three presses, but a single registration: the refused ones stopped before they leased a scene.
  ASSERT_EQ(registered.size(), 1u);
  const auto& args = *registered[0].arguments.GetIf<EncodableList>();
  std::vector<int64_t> values;
  for (const EncodableValue& value : args) values.push_back(value.LongValue());
  // The 4 is the code of the 3x3 layout the page starts with and the 64 is the number initialOBS
  // was given.
  EXPECT_EQ(values, (std::vector<int64_t>{0, 4, 0, 64, 0, 2}));

  // The child is a process of its own and writes the file in its own time, so the test polls for
  // it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !payload().is_null(); }, 5000));
  const nlohmann::json sent = payload();
  EXPECT_EQ(sent.at("MultiScreen"), "MultiScreenVideo");
  const auto& window = sent.at("MultiScreenVideoArgs");
  EXPECT_EQ(window.at("pipName"), RenderPipeServer::renderPipeName());
  // Read as 64 bits, since the id doesn't fit into an int.
  EXPECT_EQ(window.at("fromSceneTextureId").get<int64_t>(), kSceneTexture);
  const std::string title = window.at("title");
  EXPECT_EQ(title.back(), '1') << "page index 0 is page 1: " << title;
  QFile switches(folder_.filePath("switches"));
  ASSERT_TRUE(switches.open(QIODevice::ReadOnly));
  EXPECT_EQ(switches.readAll(), "0");

  // Stands for the user closing the window. The end of the process is noticed in the event loop,
  // so the pointer clears only while the test waits.
  hooks.processSubView->kill();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !hooks.processSubView; }, 5000));
  // The lease goes together with the process pointer and needs no wait; the native unregistering
  // runs asynchronously, so the next check polls.
  EXPECT_FALSE(hooks._subRenderSceneLease);
  EXPECT_TRUE(QTest::qWaitFor([&] { return player_.calls("unregistRenderScene") == 1u; }, 2000))
      << "the scene released with the child";
  ASSERT_TRUE(noticed("子渲染窗口已关闭"));
  const Notice& closed = notices_.back();
  EXPECT_EQ(closed.title, shell::trKey("提示"));
  EXPECT_EQ(closed.duration, std::chrono::milliseconds(2000));

  ASSERT_TRUE(testsupport::awaitTaskVoid(hooks.openNewWindow()));
  EXPECT_TRUE(hooks.processSubView) << "a new window once the first ended";
}

// Failures before the child runs: no pipe server, no page scene, a scene without a
// texture, a child that cannot start. Each says the window could not open, releases
// what it leased, and leaves the hooks idle.
TEST_F(SubWindowHooksTest, AFailedOpeningReleasesItsLeaseAndSaysSo) {
  {
    // The failures come in the order of the opening's steps, each time with the earlier step
    // repaired so that the next one is reached.
    player_.channel.answer("createIpcServer", EncodableValue(false));
    SubWindowAndShareHooks& hooks = makeHooks();
    ASSERT_TRUE(testsupport::awaitTaskVoid(hooks.openNewWindow()));
    EXPECT_EQ(player_.calls("renderRegisterRangeScene"), 0u) << "no scene without a pipe server";
    EXPECT_TRUE(noticed("子渲染窗口开启失败"));
    player_.channel.answer("createIpcServer", EncodableValue(true));
    // Now the pipe server starts but the native side gives no scene.
    player_.channel.answer("renderRegisterRangeScene", EncodableValue(int64_t{-1}));
    notices_.clear();
    ASSERT_TRUE(testsupport::awaitTaskVoid(hooks.openNewWindow()));
    // One call from each press; had the first false been remembered, the count would have stayed
    // at 1.
    EXPECT_EQ(player_.calls("createIpcServer"), 2u) << "a start that answered false is tried again";
    EXPECT_TRUE(noticed("子渲染窗口开启失败"));
    EXPECT_EQ(player_.calls("unregistRenderScene"), 0u) << "nothing was registered";
    EXPECT_FALSE(hooks.processSubView);
    EXPECT_FALSE(hooks._subRenderWindowOpening);
  }
  {
    // Here the lease itself succeeds and merely carries texture -1, so it is the hooks' own check
    // that must refuse it and give the lease back.
    CountingLeases leases;
    notices_.clear();
    SubWindowAndShareHooks& hooks = makeHooks(&leases);
    ASSERT_TRUE(testsupport::awaitTaskVoid(hooks.openNewWindow()));
    EXPECT_EQ(leases.released, 1) << "a scene without a texture is released";
    EXPECT_TRUE(noticed("子渲染窗口开启失败"));

    leases.texture = kSceneTexture;
    // Replaced before makeHooks, which hands the launcher's plain pointer on; hooks made earlier
    // would not see the new one.
    launcher_ = std::make_unique<SubRenderProcessLauncher>(folder_.filePath("missing-program"));
    SubWindowAndShareHooks& again = makeHooks(&leases);
    notices_.clear();
    ASSERT_TRUE(testsupport::awaitTaskVoid(again.openNewWindow()));
    // One release from the scene without a texture plus one from this failed start; a missing or
    // doubled release would change the sum.
    EXPECT_EQ(leases.released, 2) << "a child that did not start frees its scene";
    EXPECT_TRUE(noticed("子渲染窗口开启失败"));
    EXPECT_FALSE(again.processSubView);
  }
}

TEST_F(SubWindowHooksTest, TheApplicationsEndKillsTheChild) {
  SubWindowAndShareHooks& hooks = makeHooks();
  ASSERT_TRUE(testsupport::awaitTaskVoid(hooks.openNewWindow()));
  ASSERT_TRUE(hooks.processSubView);
  // A QPointer turns null when the QProcess object is deleted. The hooks let go of the child at
  // once, while the object lives on until the event loop has dealt with its end, so the two are
  // checked separately.
  QPointer<QProcess> child = hooks.processSubView;
  hooks.closeSubWindowForApplicationExit();
  EXPECT_FALSE(hooks.processSubView);
  ASSERT_TRUE(QTest::qWaitFor([&] { return child.isNull(); }, 5000)) << "ended and gone";
  // This way out has to free the scene too, just as a child that ends by itself does.
  EXPECT_TRUE(QTest::qWaitFor([&] { return player_.calls("unregistRenderScene") == 1u; }, 2000));
}

// A tag counts anywhere in the line, as "x ... y" shows, and a failure is copied as an error even
// when the line also carries a picture tag. Other output of the child, such as received messages,
// stays out of the log.
TEST(SubRenderProcessLauncherTest, OnlyThePictureRoadsLinesAreCopied) {
  using CopiedAs = SubRenderProcessLauncher::CopiedAs;
  const std::vector<std::pair<const char*, CopiedAs>> lines = {
      {"[LiveExtensionD3D11][Consumer] frame=1", CopiedAs::info},
      {"x [LiveSceneD3D11][Lumo] y", CopiedAs::info},
      {"Binding D3D surface failed", CopiedAs::error},
      {"[LiveSceneD3D11] external_texture_d3d broke", CopiedAs::error},
      {"[Client] recv(type=TextUtf8, sid=1): {}", CopiedAs::none},
      {"", CopiedAs::none},
  };
  for (const auto& [line, level] : lines) EXPECT_EQ(SubRenderProcessLauncher::copiedAs(line), level) << line;
}

TEST(CountedPageSceneLeasesTest, AKeyIsCheckedAndALeaseReleasesItsSceneOnce) {
  SubWindowPlayer player;
  auto service = page_share::PageSceneLeaseService::create(player.player);
  CountedPageSceneLeases leases(*service);
  // Each key has one value out of range. For the page index the limit follows from the layout: 64
  // places at nine to a page fill pages 0 to 7 (7 * 9 = 63), so page 8 is refused, while page 7
  // below reaches the native call.
  for (const PageSceneKey& bad : {PageSceneKey{0, 12, 0, 64, 0}, PageSceneKey{0, 4, 0, 64, 8}, PageSceneKey{0, 4, -1, 64, 0},
                                  PageSceneKey{0, 4, 0, 0, 0}}) {
    const auto result = testsupport::awaitTask(leases.acquire(PageSceneConsumerType::subRenderWindow, bad));
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->ok());
  }
  EXPECT_EQ(player.calls("renderRegisterRangeScene"), 0u) << "refused before any native call";
  // A texture id of 0 counts as a failure as well, not just a negative one.
  player.channel.answer("renderRegisterRangeScene", EncodableValue(int64_t{0}));
  const auto failed =
      testsupport::awaitTask(leases.acquire(PageSceneConsumerType::subRenderWindow, PageSceneKey{0, 4, 0, 64, 7}));
  ASSERT_TRUE(failed);
  // The text orders the parts differently from the key: layout 4 comes after the 64, and the page
  // index 7 is last.
  EXPECT_EQ(failed->errorMessage, "failed to create page scene: 0:0:64:4:7");
  player.channel.answer("renderRegisterRangeScene", EncodableValue(kSceneTexture));
  // Page 10 would be too high for layout 4 but is in range for layout 2, so the limit really
  // depends on the layout.
  auto lease =
      testsupport::awaitTask(leases.acquire(PageSceneConsumerType::subRenderWindow, PageSceneKey{0, 2, 0, 64, 10}));
  ASSERT_TRUE(lease && lease->ok());
  EXPECT_EQ(lease->value->textureId, kSceneTexture);
  lease->value->release();
  lease->value->release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return player.calls("unregistRenderScene") == 1u; }, 2000));
  // Gives a second unregistering time to arrive; without the pause the count could be read before
  // a wrong repeat shows.
  QTest::qWait(50);
  EXPECT_EQ(player.calls("unregistRenderScene"), 1u) << "released once";
  EXPECT_EQ(service->sceneCount(), 0u);
}

TEST(RenderPipeServerTest, OneStartIsSharedAndAFalseOneIsTriedAgain) {
  SubWindowPlayer player;
  RenderPipeServer server(player.player);
  player.channel.answer("createIpcServer", EncodableValue(false));
  // The awaited result is an optional, so this asks for a real answer of false; a task that never
  // finished would be empty and not equal to it.
  EXPECT_EQ(testsupport::awaitTask(server.ensureRenderPipeServer()), false);
  player.channel.answer("createIpcServer", EncodableValue(true));
  // Both calls are made before either is awaited, so the second meets a start that is still under
  // way and has to join it.
  auto first = server.ensureRenderPipeServer();
  auto second = server.ensureRenderPipeServer();
  EXPECT_EQ(testsupport::awaitTask(std::move(first)), true);
  EXPECT_EQ(testsupport::awaitTask(std::move(second)), true);
  // A call after the success is answered from the finished start and adds nothing to the count
  // below.
  EXPECT_EQ(testsupport::awaitTask(server.ensureRenderPipeServer()), true);
  const auto calls = player.channel.callsOf("createIpcServer");
  ASSERT_EQ(calls.size(), 2u) << "the false start, then one shared start";
  EXPECT_EQ(*calls[1].arguments.GetIf<EncodableList>()->at(0).GetIf<std::string>(), RenderPipeServer::renderPipeName());
  // The process id in the name gives two running copies of the application different pipes.
  EXPECT_EQ(RenderPipeServer::renderPipeName(), "preview.renderpipe." + std::to_string(QCoreApplication::applicationPid()));
}

// ---- page share ----

TEST_F(SubWindowHooksTest, SharingTheCurrentPage) {
  SubWindowAndShareHooks& hooks = makeHooks();
  EXPECT_EQ(hooks.activePageShareCount(), 2);
  // The fake now reports page 0, the page on screen, as shared, so createShare must stop before
  // its dialog.
  sessions_->sharing = true;
  EXPECT_TRUE(hooks.isCurrentPageSharing());
  ASSERT_TRUE(testsupport::awaitTaskVoid(hooks.createShare()));
  EXPECT_TRUE(dialogs_.titles.empty()) << "a shared page opens no dialog";
  EXPECT_TRUE(noticed("当前页面正在分享"));

  sessions_->sharing = false;
  // No dialog answer has been set yet, so this run is the cancelled one.
  ASSERT_TRUE(testsupport::awaitTaskVoid(hooks.createShare()));
  ASSERT_EQ(dialogs_.titles.size(), 1u);
  EXPECT_TRUE(dialogs_.titles[0].endsWith(QStringLiteral(" 1"))) << dialogs_.titles[0].toStdString();
  EXPECT_TRUE(sessions_->created.empty()) << "cancelled: nothing made";

  // The options are a title and the public flag, which is true here.
  dialogs_.answer = PageShareCreateOptions{"Front", true};
  notices_.clear();
  ASSERT_TRUE(testsupport::awaitTaskVoid(hooks.createShare()));
  ASSERT_EQ(sessions_->created.size(), 1u);
  EXPECT_EQ(sessions_->created[0].layoutType, 4);
  EXPECT_EQ(dialogs_.inviteDialogs, 0) << "a public share shows no invite code";
  EXPECT_TRUE(noticed("分享已创建"));

  // The fake copies the flag into the session, and a private share has to hand its invite code to
  // the user.
  dialogs_.answer->isPublic = false;
  ASSERT_TRUE(testsupport::awaitTaskVoid(hooks.createShare()));
  EXPECT_EQ(dialogs_.inviteDialogs, 1);

  // The service can still refuse a page that the earlier check found free; its code for that gives
  // the same words as the check, and other codes give the general failure notice.
  const std::vector<std::pair<std::string, const char*>> failures = {{kPageAlreadyShared, "当前页面正在分享"},
                                                                     {"io", "创建分享失败"}};
  for (const auto& [code, key] : failures) {
    sessions_->failure = code;
    notices_.clear();
    ASSERT_TRUE(testsupport::awaitTaskVoid(hooks.createShare()));
    EXPECT_TRUE(noticed(key)) << code;
  }
}

TEST_F(SubWindowHooksTest, FindingASharesPage) {
  SubWindowAndShareHooks& hooks = makeHooks();
  PageShareSessionSummary shown;
  shown.sessionId = "here";
  // Built by the hooks' own function with the layout and page the controller starts on, so it
  // matches the page on screen.
  shown.source = SubWindowAndShareHooks::_buildMainWindowPageShareSource(LayoutMode::grid3x3, 0);
  PageShareSessionSummary other = shown;
  other.sessionId = "other";
  // Code 7 is the 4x4 layout, so finding this share has to change both the layout and the page.
  other.source.layoutType = 7;
  other.source.page = 2;
  PageShareSessionSummary extension = shown;
  extension.sessionId = "window";
  extension.source.type = PageShareSourceType::extensionWindow;
  // The world here has no live extension windows, so window 2 can't be brought up.
  extension.source.sourceWindowId = 2;
  sessions_->sessions = {{"here", shown}, {"other", other}, {"window", extension}};
  // Forgets the calls made while the player and the controller were set up; the check below then
  // sees just those of locating.
  player_.channel.clear();

  EXPECT_EQ(testsupport::awaitTask(hooks.locatePageShareSession("here")), true);
  EXPECT_TRUE(player_.channel.calls().empty()) << "the page on screen needs no native call";

  EXPECT_EQ(testsupport::awaitTask(hooks.locatePageShareSession("window")), false);
  EXPECT_TRUE(noticed("来源扩展窗口不可用"));
  // An unknown id fails with a notice of its own, different from that of a missing extension
  // window.
  EXPECT_EQ(testsupport::awaitTask(hooks.locatePageShareSession("gone")), false);
  EXPECT_TRUE(noticed("分享页面定位失败"));

  ASSERT_TRUE(testsupport::awaitTaskVoid(hooks.openManagement()));
  ASSERT_TRUE(dialogs_.locateAction);
  // Goes through the action the management dialog was given, which shows that the dialog reaches
  // the same locating code.
  EXPECT_EQ(testsupport::awaitTask(dialogs_.locateAction("other")), true);
  const AppVideoPreviewState& state = world_.controller->state();
  EXPECT_EQ(state.currentLayoutMode.value(), LayoutMode::grid4x4);
  EXPECT_EQ(state.currentPage.value(), 2);
}

}  // namespace
}  // namespace pages::live_logic_test
