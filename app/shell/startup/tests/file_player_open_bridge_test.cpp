/*
 * Drives FilePlayerOpenBridge over real loopback sockets: a test writes one JSON line to the
 * bridge's port, then checks the answer line and the request its listeners receive. BridgeFixture
 * starts the server on a reserved port under a fake clock, so the idle and reply limits pass when
 * a test advances that clock, while socket traffic still needs the Qt event loop to run in real
 * time. The port lives in settings shared by the process, where the sockets opened here look it up
 * too. Later tests cover sending to a running player, launching a new one, the JSON conversions
 * and finding who owns a connecting socket.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <nlohmann/json.hpp>

#include "await_task.h"
#include "core/clock.h"
#include "core/fake_clock.h"
#include "reserved_port.h"
#include "shell/brand/app_global.h"
#include "shell/startup/file_player_open_bridge.h"
#include "shell/startup/socket_owner.h"
#include "startup_test_support.h"

namespace shell {
namespace bridge_test {

// Member order matters. The clock is installed before the bridge is built and outlives it, and
// `listening` comes last so that it is destroyed first, while `received` and the bridge it refers
// to still exist.
struct BridgeFixture {
  QTemporaryDir dir;
  core::FakeClock clock;
  core::ScopedClock installed{clock};
  testsupport::ReservedPort heldPort;  // the bridge listens on it
  FilePlayerOpenBridge bridge;
  // Member initialisers run before the constructor's body, so this reads the setting before the
  // reserved port overwrites it.
  uint16_t previousPort = IFilePlayerOpenBridge::settings().port;
  std::vector<FilePlayerOpenRequest> received;
  core::Subscription listening = bridge.requests().listen([this](const FilePlayerOpenRequest& r) { received.push_back(r); });

  BridgeFixture() {
    IFilePlayerOpenBridge::settings().port = heldPort.port();
    EXPECT_TRUE(testsupport::awaitTaskVoid(bridge.startServer()));
    EXPECT_TRUE(bridge.isServing());
  }
  // The settings outlive the fixture; without this a later test would start with the port of a
  // finished one.
  ~BridgeFixture() { IFilePlayerOpenBridge::settings().port = previousPort; }

  // Makes an empty file and returns its full path. Empty is enough: the bridge accepts such a
  // B.mp4, so a request does not depend on the file's content.
  QString touch(const QString& name) {
    const QString path = QDir(dir.path()).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return path;
  }

  // What `printf '<bytes>' | nc 127.0.0.1 <port>` prints; waits `waitMs` for the answer
  // or the end of the connection.
  QByteArray exchange(const QByteArray& bytes, int waitMs = 2000) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, IFilePlayerOpenBridge::settings().port);
    // A marker of its own, so that a port nobody listens on cannot pass for a server that stays
    // silent, which gives an empty result.
    if (!socket.waitForConnected(2000)) return "<no connection>";
    socket.write(bytes);
    socket.flush();
    (void)QTest::qWaitFor([&] { return socket.canReadLine() || socket.state() != QAbstractSocket::ConnectedState; }, waitMs);
    // Empty when the connection ended without an answer and also when `waitMs` ran out; a test
    // that must tell the two apart has to watch the socket's state itself, as the idle test does.
    return socket.readAll();
  }
};

TEST(FilePlayerOpenBridge, AnswersEachRequestLine) {
  BridgeFixture f;
  const QString video = f.touch("B.mp4");
  // The upper-case ending is deliberate: this file must pass the playlist's filter just as a
  // lower-case one would.
  const QString other = f.touch("a.MP4");
  f.touch("notes.txt");
  struct Case {
    const char* name;
    std::string line;
    QByteArray answer;
  };
  // An entry that cannot be opened refuses the whole request, but a bad playlist item is merely
  // dropped: the third row lists /etc/passwd and still gets "ok". The folder row has a video name
  // inside its path, yet ends in "..", so it names no file.
  const std::vector<Case> cases{
      {"blank entry", R"({"entryFile":"  "})", "invalid\n"},
      {"focus only wins", R"({"focusOnly":true,"entryFile":"x"})", "ok\n"},
      {"an existing video", nlohmann::json{{"entryFile", video.toStdString()}, {"playlist", {other.toStdString(), "/etc/passwd"}}}.dump(), "ok\n"},
      {"a text file is refused", nlohmann::json{{"entryFile", QDir(f.dir.path()).filePath("notes.txt").toStdString()}}.dump(), "invalid\n"},
      {"a folder is refused", nlohmann::json{{"entryFile", f.dir.path().toStdString() + "/x.mp4/.."}}.dump(), "invalid\n"},
      {"a missing file is refused", R"({"entryFile":"/nowhere/x.mp4"})", "invalid\n"},
      {"not a map", R"([1,2])", "invalid\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(f.exchange(QByteArray::fromStdString(c.line) + "\n"), c.answer);
  }
  // Seven lines were sent and the two answered "ok" reached the listener, in table order: the
  // focus request, then the video. A refused line is not delivered.
  ASSERT_EQ(f.received.size(), 2u);
  EXPECT_TRUE(f.received[0].focusOnly);
  EXPECT_EQ(f.received[1].entryFile, video);
  EXPECT_EQ(f.received[1].playlist, QStringList{other}) << "only openable files pass";
}

TEST(FilePlayerOpenBridge, SilentOrOversizedConnectionsAreClosed) {
  BridgeFixture f;
  QTcpSocket idle;
  idle.connectToHost(QHostAddress::LocalHost, IFilePlayerOpenBridge::settings().port);
  ASSERT_TRUE(idle.waitForConnected(2000));
  idle.write("not json\n");  // no answer: only the idle limit ends it
  idle.flush();
  // Real time for the bridge to read the line. The fake clock stands still meanwhile, so the idle
  // limit cannot pass and the connection must still be open.
  QTest::qWait(100);
  EXPECT_EQ(idle.state(), QAbstractSocket::ConnectedState);
  f.clock.advance(FilePlayerOpenBridge::kIdleTimeout);
  EXPECT_TRUE(QTest::qWaitFor([&] { return idle.state() == QAbstractSocket::UnconnectedState; }, 2000));

  // No newline is sent, so it is the length alone, ten bytes over the limit, that has to end the
  // connection.
  EXPECT_EQ(f.exchange(QByteArray(FilePlayerOpenBridge::kMaxLineBytes + 10, 'x')), QByteArray()) << "closed, no answer";
  // A playlist of the wrong type gets no answer at all, unlike a bad entry, which gets "invalid".
  // The shorter wait keeps the test quick when nothing comes.
  EXPECT_EQ(f.exchange(R"({"entryFile":"a","playlist":"b"})" "\n", 300), QByteArray()) << "a playlist that is no list";
  EXPECT_TRUE(f.received.empty());
}

TEST(FilePlayerOpenBridge, SendRequestNeedsARunningPlayerThatAnswersOk) {
  BridgeFixture f;
  const QString video = f.touch("clip.mkv");
  // The bridge is client and server at once here. The result is true for an "ok" answer; the
  // missing file on the next line is answered "invalid" and gives false.
  EXPECT_EQ(testsupport::awaitTask(f.bridge.sendRequest({video, {video}, false})), true);
  EXPECT_EQ(testsupport::awaitTask(f.bridge.sendRequest({QStringLiteral("/nowhere.mp4"), {}, false})), false);
  // Stopping frees the port, which the refused send below relies on and which lets the mute
  // listener take the same port afterwards.
  ASSERT_TRUE(testsupport::awaitTaskVoid(f.bridge.stopServer()));
  EXPECT_EQ(testsupport::awaitTask(f.bridge.sendRequest(FilePlayerOpenRequest{{}, {}, true})), false) << "refused";

  // A listener that never answers: the reply limit ends the wait.
  QTcpServer mute;
  ASSERT_TRUE(mute.listen(QHostAddress::LocalHost, IFilePlayerOpenBridge::settings().port));
  // Empty means no result yet, which has to stay distinct from a result of false.
  std::optional<bool> answer;
  f.bridge.sendRequest(FilePlayerOpenRequest{{}, {}, true}).then([&](bool ok) { answer = ok; });
  // The limit is moved only once the connection has arrived, so the sender is past connecting and
  // it is the missing reply that ends its wait.
  ASSERT_TRUE(QTest::qWaitFor([&] { return mute.hasPendingConnections(); }, 2000));
  QTest::qWait(50);
  EXPECT_FALSE(answer);
  f.clock.advance(FilePlayerOpenBridge::kReplyTimeout);
  EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 2000));
  EXPECT_EQ(answer, false);
}

TEST(FilePlayerOpenBridge, RequestsAndOpenedFileEventsAsJson) {
  EXPECT_TRUE(filePlayerOpenRequestFromJson(nlohmann::json{{"focusOnly", true}, {"entryFile", "x"}})->focusOnly);
  EXPECT_FALSE(filePlayerOpenRequestFromJson(nlohmann::json{{"entryFile", "  "}}));
  EXPECT_FALSE(filePlayerOpenRequestFromJson(nlohmann::json::array()));
  // Text is trimmed, and blank or non-text items are dropped: of " b.mp4", "" and 3 only "b.mp4"
  // stays. No file is looked up at this stage, so a bare "a.mp4" is accepted here.
  const auto request = filePlayerOpenRequestFromJson(nlohmann::json{{"entryFile", " a.mp4 "}, {"playlist", {" b.mp4", "", 3}}});
  ASSERT_TRUE(request);
  EXPECT_EQ(request->entryFile, "a.mp4");
  EXPECT_EQ(request->playlist, QStringList{"b.mp4"});
  EXPECT_EQ(filePlayerOpenRequestFromJson(toJson(*request))->playlist, request->playlist);
  // A single text counts as a list of one, a list keeps its non-blank texts in order, and a map
  // gives nothing. The braces in the last check build a map, since each inner pair starts with a
  // text.
  EXPECT_EQ(openedFilePaths(nlohmann::json(" /a.mp4 ")), QStringList{"/a.mp4"});
  EXPECT_EQ(openedFilePaths(nlohmann::json{"/a.mp4", "", 7, "/b.png"}), (QStringList{"/a.mp4", "/b.png"}));
  EXPECT_TRUE(openedFilePaths(nlohmann::json{{"k", "v"}}).isEmpty());
}

TEST(FilePlayerOpenBridge, DroppedFilesGoToTheRunningPlayerElseToANewOne) {
  BridgeFixture f;
  const QString entry = f.touch("B.mp4");
  const QString other = f.touch("a.MP4");
  std::vector<QStringList> launched;
  // Stands in for starting a process and records the arguments. The launcher is static and this
  // one refers to a local vector, so it must be taken out again before the test returns.
  FilePlayerOpenBridge::setLauncher([&](const QStringList& arguments) {
    launched.push_back(arguments);
    return true;
  });
  qputenv("CORVANE_PRODUCT_NAME", "Ruvo Pro");
  // The product name is read from the environment into stored package information, so the old
  // information has to go before the new name can take effect.
  AppGlobal::resetPackageInfo();
  AppGlobal::ensurePackageInfo();
  // A second bridge plays the sending program; it finds the fixture's server through the shared
  // port setting.
  FilePlayerOpenBridge sender;
  EXPECT_TRUE(testsupport::awaitTaskVoid(sender.openInFilePlayer({entry})));
  ASSERT_EQ(f.received.size(), 1u) << "handed to the running player";
  // One file was handed over and two arrive: the other video in the same folder joins the
  // playlist, after the entry.
  EXPECT_EQ(f.received[0].playlist, (QStringList{entry, other}));
  EXPECT_TRUE(launched.empty());
  ASSERT_TRUE(testsupport::awaitTaskVoid(f.bridge.stopServer()));
  EXPECT_TRUE(testsupport::awaitTaskVoid(sender.openInFilePlayer({entry})));
  ASSERT_EQ(launched.size(), 1u) << "no player running: a new one";
  EXPECT_EQ(launched[0], (QStringList{"--open-file=" + entry, "--open-file=" + other}));
  qunsetenv("CORVANE_PRODUCT_NAME");
  AppGlobal::resetPackageInfo();
  FilePlayerOpenBridge::setLauncher({});
}

TEST(FilePlayerOpenBridge, LaunchesTheFilePlayerOnlyInRuvoPro) {
  std::vector<QStringList> launched;
  FilePlayerOpenBridge::setLauncher([&](const QStringList& arguments) {
    launched.push_back(arguments);
    return true;
  });
  const FileLaunchArgs launch{QStringLiteral("/v/B.mp4"), {QStringLiteral("/v/B.mp4"), QStringLiteral("/v/a.MP4")}};
  for (const char* edition : {"Corvane Durud", "Ruvo Pro"}) {
    qputenv("CORVANE_PRODUCT_NAME", edition);
    AppGlobal::resetPackageInfo();
    AppGlobal::ensurePackageInfo();
    FilePlayerOpenBridge::launchFilePlayerProcess(launch);
  }
  // Restored before the assertions, because a failing ASSERT leaves the test at once and would
  // skip it.
  qunsetenv("CORVANE_PRODUCT_NAME");
  AppGlobal::resetPackageInfo();
  FilePlayerOpenBridge::setLauncher({});
  ASSERT_EQ(launched.size(), 1u);
  // The arguments come from the playlist, one per file, so the entry, which is also in that list,
  // is not passed twice.
  EXPECT_EQ(launched[0], (QStringList{"--open-file=/v/B.mp4", "--open-file=/v/a.MP4"}));
}

// Only this user's programs hand the player files: the owner of the connecting socket
// comes from the kernel's socket table.
TEST(FilePlayerOpenBridge, TheConnectingSocketsOwnerComesFromTheSocketTable) {
  const QByteArray table =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
      "   0: 0100007F:53ED 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 1 1\n"
      "   1: 0100007F:C350 0100007F:53ED 01 00000000:00000000 00:00000000 00000000  1001        0 2 1\n"
      "   2: 0100007F:C351 0100007F:53ED 01 00000000:00000000 00:00000000 00000000  1000        0 3 1\n"
      "   3: garbage\n";
  EXPECT_EQ(ownerInSocketTable(table, 0xC350, 0x53ED), 1001u);
  EXPECT_EQ(ownerInSocketTable(table, 0xC351, 0x53ED), 1000u);
  EXPECT_EQ(ownerInSocketTable(table, 0x53ED, 0xC350), std::nullopt) << "the server's own row answers nothing";
  // No row has this local port, and the garbage row on the way is skipped without spoiling the
  // search.
  EXPECT_EQ(ownerInSocketTable(table, 0xC352, 0x53ED), std::nullopt);
  EXPECT_EQ(ownerInSocketTable("", 1, 2), std::nullopt);

  // A real connection of this process is this user's.
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  QTcpSocket client;
  client.connectToHost(QHostAddress::LocalHost, server.serverPort());
  ASSERT_TRUE(client.waitForConnected(2000));
  ASSERT_TRUE(server.waitForNewConnection(2000));
  QTcpSocket* accepted = server.nextPendingConnection();
  ASSERT_NE(accepted, nullptr);
  // Seen from the accepted socket, the peer's port is the client's and the local port is the
  // server's, which is the argument order of the table lookup above.
  EXPECT_EQ(loopbackPeerOwner(accepted->peerPort(), accepted->localPort()), uint32_t(::getuid()));
}

}  // namespace bridge_test
}  // namespace shell
