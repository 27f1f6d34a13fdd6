// The baseline of bench_record_timeline_click, one run per process: what a click on a
// card recording needs on camsim alone, without the client. A P2P session to the camera
// is opened and logged in beforehand (not timed); then the record stream command the
// client sent for the clicked second ("livestream.cgi?streamid=5&…", as camsim logged
// it) is written and its channel read until the first picture decodes with libavcodec.
// Prints the seconds from the command to that picture.
//   bench_record_timeline_click_baseline CLIENT_CONFIG CAMSIM_FIXTURE DEVICE_ID COMMAND
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "p2p/command_wire.h"
#include "p2p/p2p_client.h"
#include "p2p_baseline.h"

namespace {

using bench_p2p::readJson;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

std::string passwordOf(const Json& cameras, const std::string& id) {
  for (const Json& device : cameras.value("devices", Json::array()))
    if (device.is_object() && device.value("id", "") == id) return device.value("password", "");
  return {};
}

// The record channel the command names ("recch", 2 or 3).
std::optional<int> recordChannel(const std::string& command) {
  const size_t at = command.find("recch=");
  if (at == std::string::npos) return std::nullopt;
  const int channel = std::atoi(command.c_str() + at + 6);
  if (channel != 2 && channel != 3) return std::nullopt;
  return channel;
}

// Waits for the camera's first answer on the command channel (the login's).
bool loginAnswered(p2p_handle handle) {
  p2p::wire::CommandReader reader;
  const auto until = Clock::now() + std::chrono::seconds(5);
  char bytes[4096];
  while (Clock::now() < until && !reader.failed()) {
    int size = sizeof bytes;
    const int rc = p2p_client_read(handle, 0, bytes, &size, 50);
    if (size > 0) reader.feed(bytes, size_t(size));
    if (reader.next()) return true;
    if (rc != P2P_OK && rc != P2P_ERR_TIMEOUT) return false;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: bench_record_timeline_click_baseline CLIENT_CONFIG CAMSIM_FIXTURE DEVICE_ID COMMAND\n");
    return 2;
  }
  const Json config = readJson(argv[1]);
  const Json cameras = readJson(argv[2]);
  const std::string deviceId = argv[3], command = argv[4];
  const std::optional<int> channel = recordChannel(command);
  if (!config.is_object() || !cameras.is_object() || !channel ||
      command.rfind("livestream.cgi?streamid=5&", 0) != 0) {
    std::fprintf(stderr, "unreadable configuration or fixture, or not a record stream command\n");
    return 2;
  }
  const Json p2pConfig = config.value("p2p", Json::object());
  const std::string initString =
      p2pConfig.is_object() ? p2pConfig.value("initStrings", Json::object()).value("DEMO", "") : "";
  p2p_handle handle = 0;
  p2p_client_create(deviceId.c_str(), &handle);
  if (p2p_client_connect(handle, initString.c_str(), 5000) != P2P_OK) {
    std::fprintf(stderr, "no session to %s\n", deviceId.c_str());
    p2p_client_destroy(handle);
    return 1;
  }
  const std::string login =
      p2p::wire::encodeCommand(p2p::wire::kRequestLogin, p2p::wire::encodeLogin("admin", passwordOf(cameras, deviceId)));
  p2p_client_write(handle, 0, login.data(), int(login.size()));
  if (!loginAnswered(handle)) {
    std::fprintf(stderr, "%s did not answer the login\n", deviceId.c_str());
    p2p_client_destroy(handle);
    return 1;
  }

  const auto start = Clock::now();
  const std::string stream = p2p::wire::encodeCommand(p2p::wire::kRequestCgi, command);
  p2p_client_write(handle, 0, stream.data(), int(stream.size()));
  return bench_p2p::finishRun(handle, bench_p2p::firstDecodedPicture(handle, *channel), start, deviceId);
}
