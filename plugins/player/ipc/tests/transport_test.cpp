// The render pipe's transport on real Unix sockets: paths, packets and fragments,
// the server's sessions and hello ids, who may connect, and the ends of sessions.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <QProcess>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "ipc/ipc_client.h"
#include "ipc/ipc_server.h"
#include "ipc/packet_reader.h"
#include "ipc/pipe_path.h"
#include "ipc/socket_io.h"
#include "ipc_test_support.h"
#include "probe_figures.h"

namespace transport_test {

using namespace ipc;
// The packet type: other test sources of the binary see a byte vector of that name.
using ipc::Bytes;
using ipctest::ScopedRuntimeFolder;
using ipctest::SocketPair;
using ipctest::WaitUntil;
using unix_domain::ServerLimits;
using unix_domain::UnixServer;
using unix_domain::UnixSession;

// The packets as they arrive on a raw socket.
std::vector<Packet> ReadPackets(int fd, size_t count) {
  ipctest::RawPackets raw(fd);
  std::vector<Packet> packets;
  for (size_t i = 0; i < count; ++i) {
    Packet packet;
    if (!raw.Next(&packet)) break;
    packets.push_back(std::move(packet));
  }
  return packets;
}

class TransportTest : public ::testing::Test {
 protected:
  ScopedRuntimeFolder folder_;
};

TEST_F(TransportTest, PipeNamesOfEverySpellingGiveTheSameSocketInTheRuntimeFolder) {
  const std::string expected = folder_.path() + "/preview.renderpipe.42";
  for (const char* name : {"preview.renderpipe.42", "pipe:preview.renderpipe.42", "\\\\.\\pipe\\preview.renderpipe.42",
                           "pipe:\\\\.\\pipe\\preview.renderpipe.42"}) {
    EXPECT_EQ(MakePipePath(name), expected) << name;
  }
  for (const char* name : {"", "pipe:", "..", ".", "a/b", "../x", "a\\b", "with space", "pipe:\\\\.\\pipe\\"}) {
    EXPECT_EQ(MakePipePath(name), "") << name;
  }
  EXPECT_EQ(MakePipePath(std::string(120, 'n')), "") << "longer than a socket address";
  EXPECT_EQ(unix_domain::MakeServer("a/b"), nullptr);
}

// What the sender puts on the wire for messages of the sizes at the fragment edges.
TEST_F(TransportTest, MessagesAboveOneMebibyteTravelAsFragments) {
  struct Case {
    size_t bytes;
    std::vector<uint32_t> flags;  // of the packets on the wire; empty: refused
  };
  const std::vector<uint32_t> sixteen = [] {
    std::vector<uint32_t> flags(16, Fragmented);
    flags.front() |= FragmentFirst;
    flags.back() |= FragmentLast;
    return flags;
  }();
  const std::vector<Case> cases = {
      {1, {0}},
      {1048576, {0}},
      {1048577, {Fragmented | FragmentFirst, Fragmented | FragmentLast}},
      {16777216, sixteen},
      {16777217, {}},
  };
  for (const Case& c : cases) {
    SocketPair pair;
    UnixSession sender(std::move(pair.a), 7, UnixSession::Side::server);
    std::vector<uint8_t> message(c.bytes);
    for (size_t i = 0; i < message.size(); ++i) message[i] = static_cast<uint8_t>(i * 31);
    std::vector<Packet> wire;
    std::thread reader([&] { wire = ReadPackets(pair.b.get(), c.flags.size()); });
    const bool sent = sender.transmit_bytes(message, 7);
    if (c.flags.empty()) sender.close();  // nothing comes: the reader sees the end
    reader.join();
    EXPECT_EQ(sent, !c.flags.empty()) << c.bytes;
    ASSERT_EQ(wire.size(), c.flags.size()) << c.bytes;
    std::vector<uint8_t> joined;
    for (size_t i = 0; i < wire.size(); ++i) {
      EXPECT_EQ(wire[i].type, Bytes);
      EXPECT_EQ(wire[i].flags, c.flags[i]) << c.bytes << " packet " << i;
      EXPECT_EQ(wire[i].sessionId, 7u);
      joined.insert(joined.end(), wire[i].payload.begin(), wire[i].payload.end());
    }
    if (!c.flags.empty()) {
      EXPECT_EQ(joined, message) << c.bytes;
    }
  }
}

TEST_F(TransportTest, TheReceiverJoinsFragmentsAndDropsAStrayOne) {
  SocketPair pair;
  UnixSession sender(std::move(pair.a), 3, UnixSession::Side::server);
  UnixSession receiver(std::move(pair.b), 0, UnixSession::Side::client);
  std::mutex mutex;
  std::vector<Packet> received;
  receiver.set_packet_handler([&](const SessionInfo&, Packet& packet) {
    std::lock_guard<std::mutex> guard(mutex);
    received.push_back(std::move(packet));
  });
  receiver.start_recv();
  // A last fragment with no first before it, then a whole 16 MiB message.
  Packet stray;
  stray.type = Bytes;
  stray.flags = Fragmented | FragmentLast;
  stray.payload = {1, 2, 3};
  ASSERT_TRUE(sender.transmit_packet(stray));
  std::vector<uint8_t> message(16777216);
  for (size_t i = 0; i < message.size(); i += 4096) message[i] = static_cast<uint8_t>(i >> 12);
  ASSERT_TRUE(sender.transmit_bytes(message, 3));
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard<std::mutex> guard(mutex);
    return !received.empty();
  }));
  std::lock_guard<std::mutex> guard(mutex);
  ASSERT_EQ(received.size(), 1u) << "the stray fragment is dropped";
  EXPECT_EQ(received[0].type, Bytes);
  EXPECT_EQ(received[0].flags, 0u);
  EXPECT_EQ(received[0].sessionId, 3u);
  EXPECT_EQ(received[0].payload, message);
}

// Hello ids count from 1 per server, are never reused, and the server's handler
// sees its session's id in packets the client sent with 0.
TEST_F(TransportTest, ServerGreetsEachClientWithANewIdAndFillsItIn) {
  UnixServer server(MakePipePath("preview.renderpipe.42"));
  std::mutex mutex;
  std::vector<uint64_t> announced;
  std::vector<uint64_t> seen;
  server.set_session_handler([&](std::shared_ptr<IpcSession> session) {
    std::lock_guard<std::mutex> guard(mutex);
    announced.push_back(session->info().sessionId);
    session->set_packet_handler([&](const SessionInfo&, Packet& packet) {
      std::lock_guard<std::mutex> inner(mutex);
      seen.push_back(packet.sessionId);
    });
  });
  EXPECT_TRUE(server.start());
  EXPECT_FALSE(server.start()) << "already running";

  struct stat info {};
  ASSERT_EQ(::lstat(server.path().c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  unix_domain::UnixClient client(server.path());
  std::vector<uint64_t> ids;
  for (int i = 0; i < 3; ++i) {
    std::shared_ptr<IpcSession> session = client.connect(std::chrono::seconds(2));
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return session->info().sessionId != 0; }));
    ids.push_back(session->info().sessionId);
    Packet text;
    text.type = ClientText;
    text.payload = {'h', 'i'};
    ASSERT_TRUE(session->transmit_packet(text));
    ASSERT_TRUE(WaitUntil([&] {
      std::lock_guard<std::mutex> guard(mutex);
      return seen.size() == ids.size();
    }));
    session->close();  // the first client is gone before the third comes
  }
  EXPECT_EQ(ids, (std::vector<uint64_t>{1, 2, 3}));
  std::lock_guard<std::mutex> guard(mutex);
  EXPECT_EQ(announced, ids);
  EXPECT_EQ(seen, ids);
}

// A client that leaves is a read of 0 bytes: the session ends (its closed handler
// runs with 0) instead of reading on; after stop every session's handler has run
// and the socket file is gone.
TEST_F(TransportTest, SessionsEndWithTheirPeerAndAllEndAtStop) {
  UnixServer server(MakePipePath("preview.renderpipe.7"));
  std::mutex mutex;
  std::vector<std::pair<uint64_t, int32_t>> closed;
  server.set_session_closed_handler([&](const SessionInfo& info, int32_t error) {
    std::lock_guard<std::mutex> guard(mutex);
    closed.emplace_back(info.sessionId, error);
  });
  ASSERT_TRUE(server.start());
  unix_domain::UnixClient client(server.path());
  auto leaving = client.connect(std::chrono::seconds(2));
  auto staying = client.connect(std::chrono::seconds(2));
  auto other = client.connect(std::chrono::seconds(2));
  ASSERT_TRUE(leaving && staying && other);
  ASSERT_TRUE(WaitUntil([&] { return server.sessionCount() == 3; }));
  // A socket closed with bytes still unread (the hello) ends its peer's stream with a
  // reset (104), not the end of the stream: the client leaves once it read its hello.
  ASSERT_TRUE(WaitUntil([&] { return leaving->info().sessionId != 0; }));
  leaving.reset();
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard<std::mutex> guard(mutex);
    return closed.size() == 1;
  }));
  {
    std::lock_guard<std::mutex> guard(mutex);
    EXPECT_EQ(closed[0], (std::pair<uint64_t, int32_t>{1, 0}));
  }
  EXPECT_EQ(server.sessionCount(), 2u);

  server.stop();
  EXPECT_EQ(server.sessionCount(), 0u);
  {
    std::lock_guard<std::mutex> guard(mutex);
    EXPECT_EQ(closed.size(), 3u) << "every closed handler ran before stop returned";
  }
  EXPECT_FALSE(std::filesystem::exists(server.path()));
  // The clients see their connection end.
  EXPECT_TRUE(WaitUntil([&] { return staying->state() != Connected && other->state() != Connected; }));
}

// A stale socket of this user that nobody listens on is replaced; a live server or
// anything else at the path keeps it.
TEST_F(TransportTest, OnlyAStaleSocketOfThisUserIsReplaced) {
  const std::string path = MakePipePath("preview.renderpipe.9");
  {
    // A socket left by a server that ended without removing it.
    UniqueFd left(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(left.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  UnixServer first(path);
  ASSERT_TRUE(first.start());
  UnixServer second(path);
  EXPECT_FALSE(second.start()) << "somebody listens there";
  EXPECT_NE(unix_domain::UnixClient(path).connect(std::chrono::seconds(1)), nullptr) << "the first still serves";
  first.stop();

  { std::ofstream(path) << "not a socket"; }
  UnixServer third(path);
  EXPECT_FALSE(third.start());
  EXPECT_TRUE(std::filesystem::is_regular_file(path));
}

// A server killed without its stop leaves its socket file: the next producer clears
// the ones of its stem that nobody serves, this user's sockets only.
TEST_F(TransportTest, StaleSocketsOfEndedProcessesAreRemoved) {
  const auto bindAt = [](const std::string& path, bool listening) {
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    EXPECT_EQ(::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    if (listening) {
      EXPECT_EQ(::listen(socket.get(), 1), 0);
    }
    return socket;
  };
  { UniqueFd left = bindAt(MakePipePath("preview.renderpipe.999991"), false); }
  UniqueFd live = bindAt(MakePipePath("preview.renderpipe.999992"), true);
  { std::ofstream(MakePipePath("preview.renderpipe.999993")) << "x"; }
  { UniqueFd other = bindAt(MakePipePath("preview.renderpipe.x1"), false); }
  EXPECT_EQ(unix_domain::RemoveStaleSockets("preview.renderpipe."), 1);
  EXPECT_FALSE(std::filesystem::exists(MakePipePath("preview.renderpipe.999991")));
  EXPECT_TRUE(std::filesystem::exists(MakePipePath("preview.renderpipe.999992")));
  EXPECT_TRUE(std::filesystem::exists(MakePipePath("preview.renderpipe.999993")));
  EXPECT_TRUE(std::filesystem::exists(MakePipePath("preview.renderpipe.x1")));
}

// Any local process could otherwise connect, name a scene and watch the cameras: a
// client of another user is closed before its hello.
TEST_F(TransportTest, AClientOfAnotherUserIsClosedBeforeItsHello) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to start a process of another user";
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  UnixServer server(MakePipePath("preview.renderpipe.11"));
  std::atomic<int> sessions{0};
  server.set_session_handler([&](std::shared_ptr<IpcSession>) { ++sessions; });
  ASSERT_TRUE(server.start());
  // Let the other user reach the socket at all: only the credential check is left.
  ASSERT_EQ(::chmod(folder_.path().c_str(), 0711), 0);
  ASSERT_EQ(::chmod(server.path().c_str(), 0666), 0);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(2);
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, server.path().c_str());
    if (::connect(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(3);
    uint8_t byte = 0;
    // Closed without a hello: the read ends at once with nothing.
    ::_exit(::read(socket.get(), &byte, 1) == 0 ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: got bytes, 2: no user change, 3: no connection";
  EXPECT_EQ(sessions.load(), 0);
  // This user's client is still served.
  EXPECT_NE(unix_domain::UnixClient(server.path()).connect(std::chrono::seconds(1)), nullptr);
  EXPECT_TRUE(WaitUntil([&] { return sessions.load() == 1; }));
}

// A write never begins a packet the socket cannot take within the start limit (the
// packet is dropped and counted; the stream stays whole), and a packet once begun
// that the peer stops taking closes the session instead of leaving half of it.
TEST_F(TransportTest, APacketIsSentWholeOrNotAtAll) {
  SocketPair pair;
  int small = 4096;
  ::setsockopt(pair.a.get(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  ::setsockopt(pair.b.get(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  UnixSession sender(std::move(pair.a), 1, UnixSession::Side::server);
  Packet text;
  text.type = TextUtf8;
  text.payload.assign(600, 'x');
  int sent = 0;
  while (sender.transmit_packet(text)) ++sent;  // nobody reads: the socket fills
  EXPECT_GT(sent, 0);
  EXPECT_EQ(sender.droppedPackets(), 1u);
  EXPECT_EQ(sender.state(), Connected) << "a packet not begun leaves the session as it was";
  // Whatever went out is whole packets only.
  std::thread drain([&] {
    const std::vector<Packet> packets = ReadPackets(pair.b.get(), static_cast<size_t>(sent));
    EXPECT_EQ(packets.size(), static_cast<size_t>(sent));
    for (const Packet& packet : packets) EXPECT_EQ(packet.payload.size(), 600u);
  });
  drain.join();

  // A large message begins, then the reader stops: the session closes.
  std::vector<uint8_t> message(512 * 1024, 7);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(sender.transmit_bytes(message, 1));
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1900)) << "the stall limit";
  EXPECT_NE(sender.state(), Connected);
}

// What a reader takes of a stream: a head past what its type may carry on that side ends
// the stream; a payload that stalls holds only the bytes that came.
TEST_F(TransportTest, PacketsAreReadAsTheirBytesComeWithinTheirKindsCaps) {
  struct Case {
    const char* name;
    PacketCaps caps;
    uint16_t type;
    uint32_t length;
    bool refused;
  };
  const std::vector<Case> cases = {
      {"producer: a text of 64 KiB", kProducerCaps, ClientText, kMaxPipeTextBytes, false},
      {"producer: a text a byte longer", kProducerCaps, ClientText, kMaxPipeTextBytes + 1, true},
      {"producer: a message of 16 MiB", kProducerCaps, Bytes, kMaxPayload, true},
      {"consumer: a fragment of 1 MiB", kConsumerCaps, Bytes, static_cast<uint32_t>(kFragmentSize), false},
      {"consumer: a fragment a byte longer", kConsumerCaps, Bytes, static_cast<uint32_t>(kFragmentSize) + 1, true},
      {"consumer: a text of 1 MiB", kConsumerCaps, TextUtf8, static_cast<uint32_t>(kFragmentSize), true},
  };
  for (const Case& c : cases) {
    PacketReader reader(c.caps);
    Packet head;
    head.type = c.type;
    const auto bytes = EncodeHeader(head, c.length);
    std::vector<UniqueFd> fds;
    int delivered = 0;
    const PacketReader::Deliver deliver = [&](Packet& packet) {
      EXPECT_EQ(packet.payload.size(), c.length) << c.name;
      ++delivered;
    };
    EXPECT_EQ(reader.Feed(bytes, fds, deliver), !c.refused) << c.name;
    if (c.refused) {
      EXPECT_FALSE(reader.Feed(std::vector<uint8_t>(10), fds, deliver)) << c.name << ": nothing more is read";
      continue;
    }
    ASSERT_TRUE(reader.Feed(std::vector<uint8_t>(1024, 1), fds, deliver));
    EXPECT_EQ(reader.buffered(), 1024u) << c.name << ": only what came";
    EXPECT_EQ(delivered, 0);
    ASSERT_TRUE(reader.Feed(std::vector<uint8_t>(c.length - 1024, 2), fds, deliver));
    EXPECT_EQ(delivered, 1) << c.name;
  }
}

int ThreadCount() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  }
  return -1;
}

// Sixty peers that each claim a 16 MiB message and stall after 1 KiB of it (four to a
// process), and a thousand idle ones of one process: the server keeps a bounded number
// of sessions, reads them all from its one thread, closes the silent ones, and a real
// client is still greeted.
TEST_F(TransportTest, StalledAndIdlePeersAreBoundedAndServedByOneThread) {
  const ServerLimits limits{32, 4, std::chrono::milliseconds(500)};
  UnixServer server(MakePipePath("preview.renderpipe.61"), limits);
  std::atomic<int> greeted{0};
  server.set_session_handler([&](std::shared_ptr<IpcSession>) { ++greeted; });
  ASSERT_TRUE(server.start());
  const int threadsBefore = ThreadCount();

  const testsupport::ProbeFigures probe("render_pipe_stalled_and_idle_peers");
  QProcess peers;
  peers.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  peers.start("/usr/bin/python3", {RENDER_PIPE_HOSTILE_PEERS, QString::fromStdString(server.path()), "60", "1000"});
  ASSERT_TRUE(peers.waitForReadyRead(60000)) << "the peers did not connect";
  const std::string connected = peers.readLine().toStdString();
  const int threadsDuring = ThreadCount();
  const size_t sessionsDuring = server.sessionCount();
  probe.answered();
  ::testing::Test::RecordProperty("render_pipe_hostile_thread_growth", threadsDuring - threadsBefore);
  std::cout << "probe render_pipe_stalled_and_idle_peers: " << connected << " threads " << threadsBefore << " -> "
            << threadsDuring << ", sessions " << sessionsDuring << "\n";
  EXPECT_LE(sessionsDuring, limits.sessions);

  std::shared_ptr<IpcSession> real = unix_domain::UnixClient(server.path()).connect(std::chrono::seconds(2));
  ASSERT_NE(real, nullptr);
  EXPECT_TRUE(WaitUntil([&] { return real->info().sessionId != 0; })) << "the real client is greeted";
  Packet ready;
  ready.type = ClientText;
  ready.payload = {'{', '}'};
  ASSERT_TRUE(real->transmit_packet(ready));
  // The peers that sent no whole packet are closed at the limit.
  EXPECT_TRUE(WaitUntil([&] { return server.sessionCount() == 1; }, std::chrono::seconds(5)));
  peers.closeWriteChannel();
  ASSERT_TRUE(peers.waitForFinished(20000));
  EXPECT_NE(peers.readLine().indexOf("idleEnded"), -1);
  real->close();
}

}  // namespace transport_test
