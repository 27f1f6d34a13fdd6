// The receiver and its senders on two sides of a LAN link: each sender is a helper
// process in the peer namespace (the real share service, LAN host, mDNS announcement and
// a publisher end of the WebRTC layer), driven by lines on its standard input; the
// receiver's real guest service, with its real mDNS browse, list queries and media
// session, runs here in the host namespace.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "crash_report.h"
#include "jack_sound_fixture.h"
#include "lan_namespaces.h"
#include "page_share_guest_log_capture.h"
#include "page_share_guest_test_ends.h"
#include "process_temp_folder.h"
#include "services/page_share_guest/page_share_guest_discovery.h"
#include "services/page_share_guest/page_share_guest_list_query.h"

namespace services {
namespace {

using namespace std::chrono_literals;
using guest_test::kToneHz;
using guest_test::LogCapture;
using guest_test::pcmOf;
using guest_test::Receiver;
using guest_test::toneLevelOf;

testsupport::JackSoundFixture* gJack = nullptr;
std::string* gJackError = nullptr;
using page_share::PageShareJoinResult;
using page_share::PageShareJoinStatus;
using page_share::PageSharePublicSummary;
using test_support::LanNamespaces;

// Runs the event loop until `done` or `limit`.
bool pump(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline && !done()) QTest::qWait(10);
  return done();
}

// One sender helper process in a peer namespace (the second peer's for a second sender),
// its app log in a folder of its own.
class SenderProcess {
 public:
  SenderProcess(const LanNamespaces& spaces, LanNamespaces::Side side) {
    QStringList command = spaces.execPrefix(side);
    const char* address =
        side == LanNamespaces::Side::peer ? LanNamespaces::kPeerAddress : LanNamespaces::kSecondPeerAddress;
    command << CORVANE_SENDER_HELPER << "--address" << address << "--log-folder" << logs_.path();
    process_.setProgram(command.takeFirst());
    process_.setArguments(command);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
      while (process_.canReadLine()) lines_.push_back({process_.readLine().trimmed().toStdString(), false});
    });
    process_.start();
  }
  ~SenderProcess() {
    if (testing::Test::HasFailure()) {
      for (const auto& line : lines_) std::cerr << "sender: " << line.first << "\n";
    }
    if (process_.state() == QProcess::NotRunning) return;
    process_.closeWriteChannel();
    if (!process_.waitForFinished(15000)) process_.kill();
    process_.waitForFinished(5000);
  }

  void send(const std::string& line) { process_.write(QByteArray::fromStdString(line + "\n")); }
  // The rest of the first line not yet taken that begins with `prefix` and a blank.
  std::optional<std::string> take(const std::string& prefix, std::chrono::milliseconds limit = 20s) {
    std::optional<std::string> found;
    (void)pump(
        [&] {
          for (auto& [text, taken] : lines_) {
            if (taken || text.rfind(prefix, 0) != 0) continue;
            taken = true;
            found = text.size() > prefix.size() ? text.substr(prefix.size() + 1) : std::string();
            return true;
          }
          return false;
        },
        limit);
    return found;
  }
  std::optional<std::string> ask(const std::string& line, const std::string& answer) {
    send(line);
    return take(answer);
  }
  // "shared SESSION [INVITE]": the session id and the invite, if any.
  std::pair<std::string, std::string> share(const std::string& line) {
    const std::string answer = ask(line, "shared").value_or("");
    const auto blank = answer.find(' ');
    if (blank == std::string::npos) return {answer, ""};
    return {answer.substr(0, blank), answer.substr(blank + 1)};
  }
  bool ended() const { return process_.state() == QProcess::NotRunning; }
  // Ends the process as it ends itself, and gives its decoded log.
  std::string quitAndDecodedLog() {
    send("quit");
    process_.closeWriteChannel();
    EXPECT_TRUE(process_.waitForFinished(15000));
    std::string all;
    for (const QString& file : QDir(logs_.path()).entryList({"KQLog-*.log"}, QDir::Files))
      all += guest_test::decodedLogFile(logs_.filePath(file).toStdString());
    return all;
  }
  // Ends the process with no goodbye, as a machine that goes off.
  void kill() {
    process_.kill();
    process_.waitForFinished(5000);
  }

 private:
  QTemporaryDir logs_;
  QProcess process_;
  std::vector<std::pair<std::string, bool>> lines_;
};

class GuestNamespaceTest : public testing::Test {
 protected:
  void SetUp() override {
    CORVANE_LAN_NAMESPACES_OF(made, true);
    spaces = std::move(made);
    ASSERT_TRUE(spaces->enterHost());
    // What the receiver makes from here on lives in the host namespace.
    log = std::make_unique<LogCapture>();
    factory = rtc::makePeerFactory();
    ASSERT_NE(factory, nullptr);
    receiver = std::make_unique<Receiver>(factory, pageShareGuestMdnsBrowseStart(), queryPageShareGuestPublicList,
                                          LanNamespaces::kHostAddress);
    ASSERT_TRUE(finished(receiver->service->initialize()));
  }
  void TearDown() override {
    if (HasFailure() && log) std::cerr << "receiver's log:\n" << log->decoded();
    if (receiver) (void)finished(receiver->service->shutdown());
    receiver.reset();
    senders.clear();
    factory.reset();
    log.reset();
    spaces.reset();
  }

  SenderProcess& startSender(LanNamespaces::Side side = LanNamespaces::Side::peer) {
    senders.push_back(std::make_unique<SenderProcess>(*spaces, side));
    EXPECT_TRUE(senders.back()->take("ready", 30s)) << "the sender helper did not start";
    return *senders.back();
  }
  bool finished(QCoro::Task<void>&& task) {
    auto done = std::make_shared<bool>(false);
    std::move(task).then([done] { *done = true; });
    return pump([&] { return *done; }, 20s);
  }
  template <typename T>
  std::shared_ptr<std::optional<T>> start(QCoro::Task<T>&& task) {
    auto slot = std::make_shared<std::optional<T>>();
    std::move(task).then([slot](T value) { *slot = std::move(value); });
    return slot;
  }
  std::optional<PageShareJoinResult> joined(QCoro::Task<PageShareJoinResult>&& join) {
    auto result = start(std::move(join));
    (void)pump([&] { return result->has_value(); }, 30s);
    return *result;
  }
  // The receiver's discovery lists `count` shares.
  std::vector<PageSharePublicSummary> listed(size_t count) {
    (void)pump([&] { return receiver->service->state().publicShares.value().size() == count; }, 20s);
    return receiver->service->state().publicShares.value();
  }
  std::vector<PageSharePublicSummary> discovered(size_t count) {
    auto started = start(receiver->service->startDiscovery());
    EXPECT_TRUE(pump([&] { return started->has_value(); }, 10s));
    EXPECT_TRUE(started->has_value() && (*started)->ok());
    return listed(count);
  }
  bool framesShow(uint64_t count) {
    return pump([&] { return receiver->media->renderer().framesRendered() >= count; }, 30s);
  }
  PageShareGuestJoinState joinState() { return receiver->service->state().joinState.value(); }
  std::string lastError() { return receiver->service->state().lastErrorCode.value().value_or("none"); }

  // Pauses the helper's pictures (its sound goes on): the media stalls, and the
  // reconnection joins again, is accepted and shows pictures.
  void stallAndRejoin(SenderProcess& sender) {
    ASSERT_TRUE(pump([&] { return receiver->media->diagnostics.value().bytesReceived.value_or(0) > 0; }, 5s));
    const std::string firstReceiver = receiver->service->state().activeConnection.value()->receiver.receiverId;
    ASSERT_TRUE(sender.ask("pause-frames", "frames"));
    const auto pausedAt = std::chrono::steady_clock::now();
    ASSERT_TRUE(pump([&] { return receiver->media->diagnostics.value().mediaStalled; }, 15s)) << "no stall";
    EXPECT_GE(std::chrono::steady_clock::now() - pausedAt, 2s) << "stalled before three polls without progress";
    ASSERT_TRUE(pump([&] { return lastError() == "media_reconnecting"; }, 5s)) << lastError();
    ASSERT_TRUE(sender.take("publisher started 2", 30s)) << "no reconnection join; last error " << lastError();
    ASSERT_TRUE(pump([&] { return joinState() == PageShareGuestJoinState::connected; }, 20s)) << lastError();
    EXPECT_EQ(receiver->service->state().activeConnection.value()->receiver.receiverId, firstReceiver);
    const uint64_t before = receiver->media->renderer().framesRendered();
    EXPECT_TRUE(framesShow(before + 10));
    EXPECT_EQ(receiver->media->state.value(), PageShareGuestMediaState::connected);
    EXPECT_FALSE(receiver->media->diagnostics.value().mediaStalled);
  }

  // What the receiver's output played over `span`, after half a second for sound queued
  // before.
  std::vector<int16_t> played(std::chrono::milliseconds span) {
    (void)pump([] { return false; }, 500ms);
    gJack->clearRecording();
    (void)pump([] { return false; }, span);
    return pcmOf(gJack->recorded());
  }
  // Joins `sessionId`'s public share from the list, approved at `sender`.
  bool joinApproved(SenderProcess& sender, const std::string& sessionId) {
    const auto shares = discovered(1);
    if (shares.size() != 1 || shares[0].sessionId != sessionId) return false;
    auto join = start(receiver->service->joinPublicShare(shares[0], std::nullopt));
    if (!sender.take("notice") || !sender.ask("approve", "resolved")) return false;
    return pump([&] { return join->has_value(); }, 20s) && (*join)->status == PageShareJoinStatus::accepted &&
           framesShow(10);
  }
  // Asks for sound with `request` and has the sender approve it; the switch's answer.
  std::optional<bool> approvedAudio(SenderProcess& sender, QCoro::Task<bool>&& request) {
    auto answer = start(std::move(request));
    if (!sender.take("audio-notice", 10s) || !sender.ask("approve-audio", "audio resolved")) return std::nullopt;
    (void)pump([&] { return answer->has_value(); }, 20s);
    return *answer;
  }

  std::unique_ptr<LanNamespaces> spaces;
  std::unique_ptr<LogCapture> log;
  std::shared_ptr<rtc::PeerFactory> factory;
  std::unique_ptr<Receiver> receiver;
  std::vector<std::unique_ptr<SenderProcess>> senders;
};

TEST_F(GuestNamespaceTest, DiscoveryListsTwoSendersNewestFirstAndForgetsOneThatGoes) {
  SenderProcess& first = startSender();
  const std::string lobby = first.share("share public Lobby").first;
  // A second machine on the host's other link.
  SenderProcess& second = startSender(LanNamespaces::Side::secondPeer);
  ASSERT_TRUE(second.ask("advance 60", "advanced"));
  const std::string yard = second.share("share public Yard").first;
  const std::string office = second.share("share private Pw-Secret-4711 Back office").first;
  ASSERT_FALSE(lobby.empty());
  ASSERT_FALSE(yard.empty());
  ASSERT_FALSE(office.empty());

  const auto shares = discovered(2);
  ASSERT_EQ(shares.size(), 2u);
  EXPECT_EQ(shares[0].sessionId, yard) << "the newest share first";
  EXPECT_EQ(shares[1].sessionId, lobby);
  EXPECT_NE(shares[0].endpoint.senderInstanceId, shares[1].endpoint.senderInstanceId);
  EXPECT_EQ(shares[0].endpoint.host, LanNamespaces::kSecondPeerAddress);
  EXPECT_EQ(shares[1].endpoint.host, LanNamespaces::kPeerAddress);

  // The first sender goes (its announcement withdrawn): only the second's share stays.
  (void)first.quitAndDecodedLog();
  const auto left = listed(1);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].sessionId, yard);
}

TEST_F(GuestNamespaceTest, APublicShareWaitsForApprovalThenShowsMovingPicturesUntilLeft) {
  SenderProcess& sender = startSender();
  const std::string lobby = sender.share("share public Lobby").first;
  const auto shares = discovered(1);
  ASSERT_EQ(shares.size(), 1u);
  ASSERT_EQ(shares[0].sessionId, lobby);

  // Refused at the sender.
  auto refused = start(receiver->service->joinPublicShare(shares[0], std::nullopt));
  ASSERT_TRUE(sender.take("notice"));
  EXPECT_TRUE(pump([&] { return joinState() == PageShareGuestJoinState::waitingApproval; }, 10s));
  // A second join while one runs is refused at once.
  const auto second = joined(receiver->service->joinPublicShare(shares[0], std::nullopt));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->status, PageShareJoinStatus::rejected);
  EXPECT_EQ(joinState(), PageShareGuestJoinState::waitingApproval) << "the first join keeps waiting";
  EXPECT_EQ(sender.ask("refuse", "resolved"), std::optional<std::string>("rejected"));
  ASSERT_TRUE(pump([&] { return refused->has_value(); }, 10s));
  EXPECT_EQ((*refused)->status, PageShareJoinStatus::rejected);
  EXPECT_EQ(lastError(), "rejected");

  // Approved: connected, and the pictures move.
  auto approved = start(receiver->service->joinPublicShare(shares[0], std::nullopt));
  ASSERT_TRUE(sender.take("notice"));
  EXPECT_EQ(sender.ask("approve", "resolved"), std::optional<std::string>("accepted"));
  ASSERT_TRUE(pump([&] { return approved->has_value(); }, 20s));
  EXPECT_EQ((*approved)->status, PageShareJoinStatus::accepted);
  ASSERT_TRUE(framesShow(10)) << "no pictures; media " << int(receiver->media->state.value());
  EXPECT_EQ(joinState(), PageShareGuestJoinState::connected);
  EXPECT_EQ(receiver->media->state.value(), PageShareGuestMediaState::connected);

  const QImage first = receiver->media->renderer().frame();
  (void)pump([] { return false; }, 1s);
  const QImage later = receiver->media->renderer().frame();
  EXPECT_FALSE(first.isNull());
  EXPECT_NE(first, later) << "two pictures a second apart are the same";
  if (const char* folder = std::getenv("CORVANE_MEDIA_FRAMES")) {
    first.save(QString(folder) + "/namespace_first.png");
    later.save(QString(folder) + "/namespace_second.png");
  }
  ASSERT_TRUE(pump([&] { return receiver->media->diagnostics.value().bytesReceived.value_or(0) > 0; }, 5s));
  const auto early = receiver->media->diagnostics.value().bytesReceived;
  EXPECT_TRUE(pump([&] { return receiver->media->diagnostics.value().bytesReceived > early; }, 5s));
  EXPECT_GT(receiver->media->diagnostics.value().framesDecoded.value_or(0), 0);

  // Leaving: the sender hears "leave" and ends its publisher.
  ASSERT_TRUE(finished(receiver->service->leaveActiveShare()));
  EXPECT_EQ(joinState(), PageShareGuestJoinState::idle);
  EXPECT_EQ(receiver->media->state.value(), PageShareGuestMediaState::idle);
  EXPECT_TRUE(sender.take("publisher stopped", 10s));
}

TEST_F(GuestNamespaceTest, InviteCodesJoinByTheirRulesAndNeitherLogKeepsASecret) {
  const std::string password = "Pw-Secret-4711";
  SenderProcess& sender = startSender();
  const auto [sessionId, oldCode] = sender.share("share private " + password + " Back office");
  ASSERT_FALSE(oldCode.empty());

  // Not a code: refused here, nothing sent.
  const auto garbage = joined(receiver->service->joinByInviteCode("torvik-share.1.not-base64!", password));
  ASSERT_TRUE(garbage);
  EXPECT_EQ(garbage->status, PageShareJoinStatus::invalidInvite);
  EXPECT_EQ(joinState(), PageShareGuestJoinState::idle);

  const auto wrong = joined(receiver->service->joinByInviteCode(oldCode, std::string("wrong-password")));
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->status, PageShareJoinStatus::invalidPassword);
  EXPECT_EQ(lastError(), "invalidPassword");

  // A rotated invite no longer opens the share; the new one does.
  const std::string newCode = sender.ask("rotate " + sessionId, "invite").value_or("");
  ASSERT_FALSE(newCode.empty());
  const auto rotated = joined(receiver->service->joinByInviteCode(oldCode, password));
  ASSERT_TRUE(rotated);
  EXPECT_EQ(rotated->status, PageShareJoinStatus::invalidInvite);
  EXPECT_EQ(lastError(), "invalidInvite");

  const auto right = joined(receiver->service->joinByInviteCode(newCode, password));
  ASSERT_TRUE(right);
  ASSERT_EQ(right->status, PageShareJoinStatus::accepted);
  ASSERT_TRUE(framesShow(10));
  const std::string accessToken = receiver->service->state().activeConnection.value()->accessToken;
  ASSERT_TRUE(finished(receiver->service->leaveActiveShare()));
  EXPECT_TRUE(sender.take("publisher stopped", 10s));

  const std::string receiverLog = log->decoded();
  const std::string senderLog = sender.quitAndDecodedLog();
  EXPECT_NE(receiverLog.find("游客分页分享业务接入成功 session=" + sessionId), std::string::npos) << "no receiver log";
  EXPECT_NE(senderLog.find(sessionId), std::string::npos) << "no sender log";
  for (const std::string& secret : {password, std::string("wrong-password"), oldCode, newCode, accessToken,
                                    std::string("a=fingerprint"), std::string("m=video")}) {
    EXPECT_EQ(receiverLog.find(secret), std::string::npos) << "the receiver's log holds " << secret;
    EXPECT_EQ(senderLog.find(secret), std::string::npos) << "the sender's log holds " << secret;
  }
}

TEST_F(GuestNamespaceTest, PausedPicturesStallAPublicShareAndTheReceiverJoinsAgain) {
  SenderProcess& sender = startSender();
  (void)sender.share("share public Lobby");
  const auto shares = discovered(1);
  ASSERT_EQ(shares.size(), 1u);
  auto join = start(receiver->service->joinPublicShare(shares[0], std::nullopt));
  ASSERT_TRUE(sender.take("notice"));
  ASSERT_TRUE(sender.ask("approve", "resolved"));
  ASSERT_TRUE(framesShow(10));
  stallAndRejoin(sender);
}

TEST_F(GuestNamespaceTest, PausedPicturesStallAPrivateShareAndTheReceiverJoinsAgain) {
  const std::string password = "Pw-Secret-4711";
  SenderProcess& sender = startSender();
  const std::string code = sender.share("share private " + password + " Back office").second;
  const auto right = joined(receiver->service->joinByInviteCode(code, password));
  ASSERT_TRUE(right);
  ASSERT_EQ(right->status, PageShareJoinStatus::accepted);
  ASSERT_TRUE(framesShow(10));
  stallAndRejoin(sender);
}

TEST_F(GuestNamespaceTest, ListeningPlaysTheSendersToneAndTalkRenegotiates) {
  ASSERT_EQ(gJackError, nullptr) << *gJackError;
  gJack->feedTone(0);
  SenderProcess& sender = startSender();
  const std::string sessionId = sender.share("share sound Lobby").first;
  ASSERT_TRUE(joinApproved(sender, sessionId));
  ASSERT_TRUE(pump([&] { return !receiver->service->state().deviceTargets.value().empty(); }, 10s));
  const auto cell = receiver->service->state().deviceTargets.value().front();
  EXPECT_LT(toneLevelOf(played(1500ms), kToneHz), 0.02) << "sound plays before listening";

  EXPECT_EQ(approvedAudio(sender, receiver->service->setListeningTarget(cell, true)), std::optional<bool>(true));
  EXPECT_GT(toneLevelOf(played(1500ms), kToneHz), 0.1) << "the output does not carry the sender's tone";
  const auto stopped = start(receiver->service->setListeningTarget(cell, false));
  ASSERT_TRUE(pump([&] { return stopped->has_value(); }, 20s));
  EXPECT_FALSE(receiver->service->state().listeningEnabled.value());
  EXPECT_LT(toneLevelOf(played(1500ms), kToneHz), 0.02) << "sound plays after the stop";

  // Talk: the microphone goes to the sender by one renegotiation, answered over the link.
  gJack->feedTone(1000);
  EXPECT_EQ(approvedAudio(sender, receiver->service->setTalkTarget(cell, true)), std::optional<bool>(true));
  EXPECT_TRUE(receiver->service->state().talkEnabled.value());
  EXPECT_TRUE(sender.take("renegotiated 1", 5s));
  EXPECT_NE(receiver->media->state.value(), PageShareGuestMediaState::failed);
  // The sender hears the microphone's tone ("heard" gives thousandths at 1 kHz and 700 Hz).
  const std::string heard = sender.ask("hear 1000", "heard").value_or("0 0");
  const int level = std::stoi(heard.substr(0, heard.find(' ')));
  const int other = std::stoi(heard.substr(heard.find(' ') + 1));
  EXPECT_GT(level, 50) << heard;
  EXPECT_GT(level, 4 * other) << heard;

  // A talk of the sender's own takes the device over: the receiver's talk ends.
  ASSERT_TRUE(sender.ask("local-talk " + sessionId, "local talk"));
  EXPECT_TRUE(pump([&] { return lastError() == "talk_preempted_by_sender"; }, 10s)) << lastError();
  EXPECT_FALSE(receiver->service->state().talkEnabled.value());
  (void)pump([] { return false; }, 500ms);
  const std::string after = sender.ask("hear 1000", "heard").value_or("");
  EXPECT_EQ(after.substr(0, after.find(' ')), "0") << "the microphone still sends: " << after;
}

TEST_F(GuestNamespaceTest, ASenderThatGoesIsTriedFiveTimesThenGivenUp) {
  SenderProcess& sender = startSender();
  (void)sender.share("share public Lobby");
  const auto shares = discovered(1);
  ASSERT_EQ(shares.size(), 1u);
  auto join = start(receiver->service->joinPublicShare(shares[0], std::nullopt));
  ASSERT_TRUE(sender.take("notice"));
  ASSERT_TRUE(sender.ask("approve", "resolved"));
  ASSERT_TRUE(framesShow(10));

  // The sender's machine goes off: no goodbye, its port answers nothing any more. The
  // attempts come 1, 2, 4, 8 and 16 s apart.
  std::vector<std::string> errors;
  const auto subscription = receiver->service->state().lastErrorCode.listen(
      [&](const std::optional<std::string>& code) { errors.push_back(code.value_or("")); });
  sender.kill();
  ASSERT_TRUE(pump([&] { return lastError() == "auto_reconnect_exhausted"; }, 75s)) << lastError();
  EXPECT_EQ(std::count(errors.begin(), errors.end(), std::string("media_reconnecting")), 5);
  (void)pump([] { return false; }, 2s);
  EXPECT_EQ(lastError(), "auto_reconnect_exhausted") << "no sixth attempt";
}

}  // namespace
}  // namespace services

int main(int argc, char** argv) {
  testsupport::reportCrashes();
  testsupport::useProcessTempFolder();
  // The sound card comes before the sound library starts.
  testsupport::JackSoundFixture jack;
  std::string error;
  services::gJack = &jack;
  if (!jack.start(&error)) services::gJackError = new std::string(error);
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
