// The mosquitto fixture starts on ports of its own while another thread keeps taking
// ephemeral ports (servers binding port 0 and outgoing connections), and starts again
// on the same ports after a stop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <thread>

#include "cloudsim_fixture.h"
#include "mosquitto_fixture.h"

namespace {

using testsupport::MosquittoFixture;

MosquittoFixture::Options brokerOptions() {
  MosquittoFixture::Options options;
  options.accounts = {{"100001", "auth-key"}};
  options.certificate = testsupport::CloudsimFixture::serverCertificatePath();
  options.privateKey = testsupport::CloudsimFixture::serverKeyPath();
  options.caFile = options.certificate.parent_path() / "ca.pem";
  return options;
}

// Takes ephemeral ports as fast as it can until it ends: servers binding port 0 and
// connections to a listener of its own, a few hundred held at a time.
class PortTaker {
 public:
  PortTaker() : thread_([this] { run(); }) {}
  ~PortTaker() {
    stop_ = true;
    thread_.join();
  }
  int taken() const { return taken_; }

 private:
  void run() {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at);
    ::listen(listener, 1024);
    socklen_t length = sizeof at;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length);
    const sockaddr_in to = at;
    std::deque<int> held;
    while (!stop_) {
      const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in any{};
      any.sin_family = AF_INET;
      any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ::bind(server, reinterpret_cast<sockaddr*>(&any), sizeof any);
      held.push_back(server);
      const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (::connect(client, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
        const int accepted = ::accept(listener, nullptr, nullptr);
        if (accepted >= 0) ::close(accepted);
      }
      held.push_back(client);
      taken_ += 2;
      while (held.size() > 400) {
        ::close(held.front());
        held.pop_front();
      }
    }
    for (const int fd : held) ::close(fd);
    ::close(listener);
  }

  std::atomic<bool> stop_{false};
  std::atomic<int> taken_{0};
  std::thread thread_;
};

TEST(MosquittoFixture, StartsOnPortsOfItsOwnBesideALoopTakingEphemeralPorts) {
  PortTaker taker;
  for (int start = 0; start < 10; ++start) {
    MosquittoFixture broker(brokerOptions());
    ASSERT_TRUE(broker.started()) << "start " << start << ": " << broker.error();
    EXPECT_NE(broker.port(), broker.testPort());
  }
  EXPECT_GT(taker.taken(), 0);
}

TEST(MosquittoFixture, StartsAgainOnTheSamePorts) {
  MosquittoFixture broker(brokerOptions());
  ASSERT_TRUE(broker.started()) << broker.error();
  const int port = broker.port();
  const int testPort = broker.testPort();
  PortTaker taker;
  broker.stop();
  EXPECT_FALSE(broker.started());
  ASSERT_TRUE(broker.start()) << broker.error();
  EXPECT_EQ(broker.port(), port);
  EXPECT_EQ(broker.testPort(), testPort);
  EXPECT_TRUE(broker.waitForLog("Opening ipv4 listen socket on port " + std::to_string(port)));
}

}  // namespace
