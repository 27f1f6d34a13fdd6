// A logged-in client handle on camsim, and what its card lists for a day: the
// commands a test sends to the device the way the app does.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <regex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "p2p/command_wire.h"
#include "p2p/p2p_client.h"

namespace playertest {

// camsim's CAM1 with a card of three recordings on 2026-12-17: a 3 s one without
// sound, a 1 s one with sound and a long one (20 s) whose download takes a while.
inline nlohmann::json CardCamera() {
  return {{"id", "CAM1"},
          {"password", "pw"},
          {"card",
           {{"files",
             {{{"start", "20261217100000"}, {"type", 1}, {"frames", 45}},
              {{"start", "20261217101000"}, {"type", 1}, {"frames", 15}, {"sound", true}},
              {{"start", "20261217102000"}, {"type", 1}, {"frames", 300}}}}}}};
}

inline bool WriteCommand(int64_t handle, const std::string& message) {
  return p2p_client_write(handle, 0, message.data(), static_cast<int>(message.size())) ==
         static_cast<int>(message.size());
}

inline bool SendCgi(int64_t handle, const std::string& cgi) {
  return WriteCommand(handle, p2p::wire::encodeCommand(p2p::wire::kRequestCgi, cgi));
}

// Connects to the device and logs in (camsim answers commands only after that); 0 on failure.
inline int64_t ConnectAndLogin(const std::string& device, const std::string& init, const std::string& password) {
  int64_t handle = 0;
  if (p2p_client_create(device.c_str(), &handle) != P2P_OK) return 0;
  if (p2p_client_connect(handle, init.c_str(), 5000) != P2P_OK ||
      !WriteCommand(handle, p2p::wire::encodeCommand(p2p::wire::kRequestLogin,
                                                     p2p::wire::encodeLogin("admin", password)))) {
    p2p_client_destroy(handle);
    return 0;
  }
  return handle;
}

// The sizes the card lists for a day (get_record_file.cgi), by record name; waits
// (at most 5 s) until `count` files are listed.
inline std::map<std::string, int64_t> CardSizes(int64_t handle, const std::string& day, size_t count) {
  SendCgi(handle, "get_record_file.cgi?GetType=file&dirname=" + day + "&");
  std::string bytes;
  std::map<std::string, int64_t> sizes;
  const std::regex entry(R"re(record_name\[(\d+)\]="?([^";]+)"?;\r?\nvar record_size\[\1\]=(\d+);)re");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (sizes.size() < count && std::chrono::steady_clock::now() < deadline) {
    char buffer[65536];
    int size = sizeof buffer;
    p2p_client_read(handle, 0, buffer, &size, 20);  // a partial read answers a time-out
    if (size > 0) bytes.append(buffer, static_cast<size_t>(size));
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), entry); it != std::sregex_iterator(); ++it) {
      sizes[(*it)[2].str()] = std::stoll((*it)[3].str());
    }
  }
  return sizes;
}

}  // namespace playertest
