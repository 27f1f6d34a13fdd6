// The callables through which device players and the compositor report to the app
// logic; the plugin turns each call into an event of one of its channels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace player {

// Event name, two 64-bit and two 32-bit values; returns 0.
using LiveEventCallback = std::function<int32_t(const std::string& event, int64_t a, int64_t b, int32_t c, int32_t d)>;
// Microphone events: name and one value.
using MicrophoneEventCallback = std::function<void(const std::string& event, int64_t value)>;
// Decoded device sound: samples (16-bit, interleaved), sample count, rate, channels.
using AudioSamplesCallback =
    std::function<void(const int16_t* samples, size_t count, int32_t sample_rate, int32_t channels)>;
// A talk owner lost the talk to the app's own microphone.
using TalkPreemptedCallback = std::function<void()>;
// Cache tasks: event name, file name or path, progress, the request's param.
using CacheEventCallback =
    std::function<void(const std::string& event, const std::string& text, int32_t progress, int32_t param)>;
// Texts for the picture channel (render pipe status).
using PictureTextCallback = std::function<void(const std::string& text)>;
// One H.264 packet of a page-share capture.
using PageSharePacketCallback = std::function<void(const std::string& session_id, std::vector<uint8_t> data,
                                                   int64_t timestamp_us, bool key_frame, int32_t width,
                                                   int32_t height)>;
// Packed I420 at the requested size: Y, then U, then V without gaps.
using PageShareFrameCallback = std::function<void(const std::string& session_id, std::vector<uint8_t> bytes,
                                                  int64_t timestamp_us, int32_t width, int32_t height)>;

struct PageShareNativeWebRtcEvent {
  std::string type;
  std::string sessionId;
  std::string sdp;
  std::string candidate;
  std::string sdpMid;
  std::string state;
  std::string error;
  int32_t sdpMLineIndex = 0;
};
using PageShareEventCallback = std::function<void(const PageShareNativeWebRtcEvent& event)>;

}  // namespace player
