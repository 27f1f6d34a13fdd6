// Fuzz target for the wake-up servers' framing and message handling: the input is cut
// into TCP reads of varying size and fed to one receive buffer; every message that
// comes out is read as a master answer and as a node report. Messages must stay
// within the frame cap, the buffer must never hold more than one capped frame and the
// bytes of one read, and what the readers accept must be well formed.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "device/wakeup/wakeup_frame.h"
#include "device/wakeup/wakeup_messages.h"
#include "fuzz_target.h"

using namespace device;

int wakeup_frame_fuzz_input(const uint8_t* data, size_t size) {
  SocketData buffer;
  auto onMessage = [](const std::string& text) {
    if (text.empty() || text.size() > kMaxFrameBytes) std::abort();
    if (const auto answer = readMasterAnswer(text)) {
      if (answer->did.empty()) std::abort();
      if (answer->hasNode && (answer->nodeIp.empty() || answer->nodePort < 1 || answer->nodePort > 65535)) std::abort();
    }
    if (const auto report = readNodeReport(text)) {
      if (report->did.empty()) std::abort();
      const bool carriesTime =
          report->state == DeviceWakeupState::offline || report->state == DeviceWakeupState::lowPowerOff;
      if (report->offlineTime && !carriesTime) std::abort();
    }
  };
  size_t at = 0;
  // Each read: one byte gives its length (1-64), then that many bytes.
  while (at < size) {
    const size_t length = 1 + data[at] % 64;
    ++at;
    const size_t take = std::min(length, size - at);
    const std::string_view bytes(reinterpret_cast<const char*>(data + at), take);
    at += take;
    if (!buffer.push(bytes, onMessage)) {
      if (buffer.buffered() != 0) std::abort();
      buffer = SocketData();  // the connection is dropped; a new one starts empty
    }
    if (buffer.buffered() > kMaxFrameBytes + 4 + 64) std::abort();
  }
  return 0;
}

// Inputs the smoke run starts from: framed answers, pushed events, an empty frame, a
// frame over the cap and text that is not JSON, each preceded by its read length.
std::vector<std::string> wakeup_frame_fuzz_seeds() {
  auto reads = [](const std::string& stream) {
    std::string out;
    for (size_t i = 0; i < stream.size(); i += 40) {
      const std::string piece = stream.substr(i, 40);
      out += static_cast<char>(piece.size() - 1);
      out += piece;
    }
    return out;
  };
  return {
      reads(_socketBuffer(R"({"event":"getDeviceInfo","ret":1,"did":"B1","node_ip":"127.0.0.1","node_port":4000})")),
      reads(_socketBuffer(R"({"event":"getDeviceInfo","ret":0,"did":"B1"})") +
            _socketBuffer(R"({"event":"getStatus","did":"B1","status":"LBS","offlineTime":1700000000})")),
      reads(_socketBuffer("") + _socketBuffer(R"({"event":"online","did":"B1"})")),
      reads(_socketBuffer(R"({"event":"getStatus","did":"B1","status":"activation"})") + _socketBuffer("not json")),
      reads(_int4byte(kMaxFrameBytes + 1) + "{}"),
      reads(_socketBuffer(R"({"event":"ULPC2","did":"B1"})") + _int4byte(3) + "{}"),
  };
}

FuzzSmokePlan deviceSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(wakeup_frame_fuzz, deviceSmokePlan(wakeup_frame_fuzz_seeds()))
