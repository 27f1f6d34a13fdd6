// Command round trips per second: a status request from a device session through
// the P2P binding, the bridge plugin, the P2P engine and camsim, and its reply
// matched to the waiting request; against one plain TCP exchange on loopback: a request
// of the command message's size answered by a response of the reply message's size.
// The last line is the ratio of the two rates.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QEventLoop>
#include <atomic>
#include <cstring>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "camsim_fixture.h"
#include "device/camera_device/camera_device.h"
#include "device/p2p_device/p2p_command.h"
#include "device/p2p_device/p2p_connect.h"
#include "engine/engine.h"
#include "p2p/command_wire.h"
#include "p2p/p2p_client.h"
#include "p2p_bridge/p2p_bridge_plugin_c_api.h"
#include "platform/platform_messenger.h"

namespace {

double g_bridgeRate = 0;
double g_echoRate = 0;

// The request and a reply of the size camsim gives for it; on the wire each is a
// command message (12-byte head and the text).
const std::string kRequest = "get_status.cgi?";
constexpr size_t kCommandHead = 12;
const std::string kRequestSized(kCommandHead + kRequest.size(), 'q');
const std::string kReplySized(kCommandHead + 180, 'r');

// Runs the event loop until the task is done.
template <typename T>
T run(QCoro::Task<T>&& task) {
  std::optional<T> value;
  QEventLoop loop;
  std::move(task).then([&](T result) {
    value = std::move(result);
    loop.quit();
  });
  if (!value) loop.exec();
  return std::move(*value);
}

void run(QCoro::Task<void>&& task) {
  bool done = false;
  QEventLoop loop;
  std::move(task).then([&] {
    done = true;
    loop.quit();
  });
  if (!done) loop.exec();
}

// The benchmark's round trips as the app makes them: one command after the other from
// a coroutine, each awaited in the running event loop. The number that failed.
QCoro::Task<int64_t> roundTrips(benchmark::State& state, device::P2PCommand& command) {
  const device::ReplyFilter status = [](int cmd, const std::vector<uint8_t>&) { return cmd == 0x6001; };
  int64_t failures = 0;
  for (auto _ : state) {
    auto roundTrip = command.writeCgiAndWait(kRequest, status);  // no temporaries inside co_await (g++ 12)
    const device::CommandResult reply = co_await std::move(roundTrip);
    if (!reply.isSuccess) ++failures;
  }
  co_return failures;
}

void BM_SessionRoundTrip(benchmark::State& state) {
  std::string error;
  auto camsim = testsupport::CamsimFixture::start(
      nlohmann::json::parse(R"({"devices":[{"id":"BENCH1","password":"pw","status":{"alias":"bench"}}]})"), &error);
  if (!camsim) {
    state.SkipWithError(("camsim: " + error).c_str());
    return;
  }
  {
    engine::Engine engine;
    P2pBridgePluginCApiRegisterWithRegistrar(engine.GetRegistrarForPlugin("P2pBridgePluginCApi")->ref());
    platform::setPlatformMessenger(engine.app_messenger());
    auto& api = device::AppP2PApi::getInstance();
    auto session = device::CameraDevice::create("BENCH1", "bench", "pw", "C1", "1.0");
    const auto handle = run(api.clientCreate("BENCH1", std::nullopt));
    const auto connected = run(api.clientConnect(*handle.value, camsim->initString(), 0, 0));
    // camsim answers commands only after a login.
    const bool loggedIn = connected.ok() &&
                          *connected.value == device::ClientConnectState::CONNECT_STATUS_ONLINE &&
                          run(api.clientLogin(*handle.value, "admin", "pw")).ok();
    if (!loggedIn) {
      state.SkipWithError("cannot connect to camsim");
    } else {
      session->setClientPtr(*handle.value);
      session->p2pConnect().setP2PConnectState(device::ClientConnectState::CONNECT_STATUS_ONLINE);
      session->setConnectState(device::CameraConnectState::connected);
      run(session->p2pCommand().setCommandListener());
      if (run(roundTrips(state, session->p2pCommand())) > 0) state.SkipWithError("a round trip failed");
      state.counters["round_trips_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                               benchmark::Counter::kIsRate);
    }
    session.reset();
    device::CameraDevice::clearSessionTable();
    device::AppP2PApi::dropInstance();
    platform::setPlatformMessenger(nullptr);
  }
}

// Reads one command message from channel 0 of the client; its id, or -1.
int64_t readMessage(p2p_handle handle, std::string& payload) {
  char head[p2p::wire::kCommandHeadSize];
  int size = sizeof head;
  if (p2p_client_read(handle, P2P_CHANNEL_COMMAND, head, &size, 2000) != P2P_OK) return -1;
  uint32_t id = 0;
  uint32_t length = 0;
  std::memcpy(&id, head + 4, 4);  // little-endian host
  std::memcpy(&length, head + 8, 4);
  if (length > p2p::wire::kMaxCommandPayload) return -1;
  payload.resize(length);
  size = static_cast<int>(length);
  if (size > 0 && p2p_client_read(handle, P2P_CHANNEL_COMMAND, payload.data(), &size, 2000) != P2P_OK) return -1;
  return id;
}

// The P2P engine alone, for the breakdown: the same request and reply through the
// engine's client side and camsim, read by this thread from the command channel.
void BM_EngineRoundTrip(benchmark::State& state) {
  std::string error;
  auto camsim = testsupport::CamsimFixture::start(
      nlohmann::json::parse(R"({"devices":[{"id":"BENCH1","password":"pw","status":{"alias":"bench"}}]})"), &error);
  if (!camsim) {
    state.SkipWithError(("camsim: " + error).c_str());
    return;
  }
  p2p_handle handle = 0;
  std::string payload;
  const std::string login = p2p::wire::encodeCommand(p2p::wire::kRequestLogin, p2p::wire::encodeLogin("admin", "pw"));
  const std::string request = p2p::wire::encodeCommand(p2p::wire::kRequestCgi, kRequest);
  if (p2p_client_create("BENCH1", &handle) != P2P_OK ||
      p2p_client_connect(handle, camsim->initString().c_str(), 3000) != P2P_OK ||
      p2p_client_write(handle, P2P_CHANNEL_COMMAND, login.data(), static_cast<int>(login.size())) < 0 ||
      readMessage(handle, payload) != 0x6001) {
    state.SkipWithError("cannot connect to camsim");
  } else {
    for (auto _ : state) {
      p2p_client_write(handle, P2P_CHANNEL_COMMAND, request.data(), static_cast<int>(request.size()));
      if (readMessage(handle, payload) != 0x6001) {
        state.SkipWithError("a round trip failed");
        break;
      }
    }
    state.counters["round_trips_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
  }
  if (handle != 0) p2p_client_destroy(handle);
}

bool sendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

bool receiveAll(int fd, std::string& buffer, size_t size) {
  buffer.resize(size);
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ::recv(fd, buffer.data() + got, size - got, 0);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

// A loopback TCP server that answers every request-sized message with a reply-sized one.
class ExchangeServer {
 public:
  ExchangeServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(listener_, 1);
    socklen_t length = sizeof(address);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      const int peer = ::accept(listener_, nullptr, nullptr);
      if (peer < 0) return;
      const int one = 1;
      ::setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
      std::string request;
      while (receiveAll(peer, request, kRequestSized.size()) && sendAll(peer, kReplySized)) {
      }
      ::close(peer);
    });
  }
  ~ExchangeServer() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }
  uint16_t port() const { return port_; }

 private:
  int listener_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
};

void BM_TcpExchangeRoundTrip(benchmark::State& state) {
  ExchangeServer server;
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(server.port());
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    state.SkipWithError("cannot connect to the exchange server");
    ::close(fd);
    return;
  }
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  std::string buffer;
  for (auto _ : state) {
    // One exchange: the request out, the reply back.
    if (!sendAll(fd, kRequestSized) || !receiveAll(fd, buffer, kReplySized.size())) {
      state.SkipWithError("exchange failed");
      break;
    }
  }
  state.counters["round_trips_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                           benchmark::Counter::kIsRate);
  ::close(fd);
}

// Keeps each benchmark's rate for the closing line.
class RateKeeper : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const auto counter = run.counters.find("round_trips_per_s");
      if (counter == run.counters.end() || run.error_occurred) continue;
      const double rate = counter->second.value;
      if (run.benchmark_name().find("Session") != std::string::npos) g_bridgeRate = rate;
      if (run.benchmark_name().find("TcpExchange") != std::string::npos) g_echoRate = rate;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

BENCHMARK(BM_SessionRoundTrip)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_EngineRoundTrip)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_TcpExchangeRoundTrip)->UseRealTime()->MinTime(2.0);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RateKeeper reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (g_bridgeRate > 0 && g_echoRate > 0) {
    std::printf("session round trips %.0f/s, one TCP exchange %.0f/s, ratio session/TCP %.3f\n", g_bridgeRate,
                g_echoRate, g_bridgeRate / g_echoRate);
  } else {
    std::printf("ratio session/TCP: not measured\n");
  }
  return 0;
}
