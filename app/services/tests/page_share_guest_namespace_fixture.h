// The receiver and its senders on two sides of a LAN link: each sender is a helper
// process in a peer namespace (the real share service, LAN host, mDNS announcement, the
// player plugin's publisher and camsim), driven by lines on its standard input; the
// receiver's real guest service, with its real mDNS browse, list queries and media
// session, runs in the test's host namespace.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lan_namespaces.h"
#include "page_share_guest_log_capture.h"
#include "page_share_guest_test_ends.h"
#include "services/page_share_guest/page_share_guest_discovery.h"
#include "services/page_share_guest/page_share_guest_list_query.h"

namespace services::guest_test {

using namespace std::chrono_literals;
using page_share::PageShareJoinResult;
using page_share::PageShareJoinStatus;
using page_share::PageSharePublicSummary;
using test_support::LanNamespaces;

// Runs the event loop until `done` or `limit`.
inline bool pump(const std::function<bool()>& done, std::chrono::milliseconds limit) {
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
    // A group of its own, so that a kill ends the sender's camsim with it.
    process_.setChildProcessModifier([] { ::setpgid(0, 0); });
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
    if (!process_.waitForFinished(15000)) kill();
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
  // Ends the process as it ends itself, and gives its decoded app log and the player
  // plugin's log lines (on its standard output, each beginning with its date).
  std::string quitAndDecodedLog() {
    send("quit");
    process_.closeWriteChannel();
    EXPECT_TRUE(process_.waitForFinished(15000));
    while (process_.canReadLine()) lines_.push_back({process_.readLine().trimmed().toStdString(), false});
    std::string all;
    for (const QString& file : QDir(logs_.path()).entryList({"KQLog-*.log"}, QDir::Files))
      all += guest_test::decodedLogFile(logs_.filePath(file).toStdString());
    for (const auto& line : lines_) {
      if (!line.first.empty() && std::isdigit(static_cast<unsigned char>(line.first[0]))) all += line.first + "\n";
    }
    return all;
  }
  // Ends the process with no goodbye, as a machine that goes off: the helper and the
  // camsim it started.
  void kill() {
    if (const qint64 pid = process_.processId(); pid > 0) ::kill(-static_cast<pid_t>(pid), SIGKILL);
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

}  // namespace services::guest_test
