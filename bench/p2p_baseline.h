// What the P2P baselines share: their JSON inputs, and reading a camera's stream on one
// channel of a connected session until its first picture decodes.
#pragma once

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include "p2p/p2p_client.h"

namespace bench_p2p {

// The file's JSON, discarded when it cannot be read.
nlohmann::json readJson(const char* path);

// Reads the frames of `channel` until the first H.264 picture decodes with libavcodec:
// false when the stream is damaged, ends or `limit` passes first.
bool firstDecodedPicture(p2p_handle handle, int channel, std::chrono::milliseconds limit = std::chrono::seconds(10));

// Ends the session, then prints the seconds since `start` (the picture came) or that no
// picture came from `deviceId`: the baseline's exit code.
int finishRun(p2p_handle handle, bool pictured, std::chrono::steady_clock::time_point start, const std::string& deviceId);

}  // namespace bench_p2p
