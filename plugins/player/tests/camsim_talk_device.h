// Talking to a camsim camera: a device player's link, logged in and live, as a talk
// owner needs it (camsim reads talk beside the live stream), and the reading of the
// talk file camsim writes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "camsim_fixture.h"
#include "device_player/ruv_device.h"
#include "media/voice_coder.h"
#include "p2p/app_source.h"
#include "p2p/command_wire.h"
#include "p2p/p2p_client.h"
#include "record_bytes.h"

namespace playertest {

struct LiveCamsimDevice {
  int64_t handle = 0;
  app_source_ptr source;

  // Connects to `id` with `password`, logs in, starts the live stream and reads it
  // into a live source; gtest failures when a step fails.
  void open(testsupport::CamsimFixture& camsim, const std::string& id, const std::string& password) {
    ASSERT_EQ(p2p_client_create(id.c_str(), &handle), P2P_OK);
    ASSERT_EQ(p2p_client_connect(handle, camsim.initString().c_str(), 5000), P2P_OK);
    const std::string login =
        p2p::wire::encodeCommand(p2p::wire::kRequestLogin, p2p::wire::encodeLogin("admin", password));
    ASSERT_EQ(p2p_client_write(handle, 0, login.data(), static_cast<int>(login.size())),
              static_cast<int>(login.size()));
    const std::string live =
        p2p::wire::encodeCommand(p2p::wire::kRequestCgi, "livestream.cgi?streamid=10&substream=1&");
    ASSERT_EQ(p2p_client_write(handle, 0, live.data(), static_cast<int>(live.size())), static_cast<int>(live.size()));
    void* arguments[] = {&handle};
    source = app_source_create(APP_SOURCE_LIVE, arguments, 1, nullptr);
    ASSERT_TRUE(source);
    app_source_start(source.get());
  }
  // The client handle goes once the device players on it are gone.
  void close() {
    source.reset();
    if (handle != 0) p2p_client_destroy(handle);
    handle = 0;
  }
};

// Share of the signal's energy at `hz` (sound parts only).
inline double ToneShareAt(const std::vector<int16_t>& pcm, double hz, int rate) {
  double re = 0, im = 0, energy = 0;
  size_t n = 0;
  for (size_t i = 0; i < pcm.size(); ++i) {
    re += pcm[i] * std::cos(2 * M_PI * hz * static_cast<double>(i) / rate);
    im += pcm[i] * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate);
    energy += double(pcm[i]) * pcm[i];
    ++n;
  }
  return n > 0 && energy > 0 ? 2 * (re * re + im * im) / (energy * static_cast<double>(n)) : 0;
}

// Share of the signal's energy at `hz` taken block by block (blocks of `block_ms`), each
// block's tone energy against the energy of all. A tone that crossed a real-time path
// under load has lost a few milliseconds here and there (a sound server's period, a
// resampler's restart): each loss shifts the tone's phase, and over seconds a few shifts
// cancel the whole signal's share at `hz` though every block still carries the tone. The
// blocks keep the share of what carries the tone; silence, noise and other tones keep
// theirs near zero. A block is long enough (80 ms: a 12.5 Hz bin) to tell tones apart.
inline double BlockToneShareAt(const std::vector<int16_t>& pcm, double hz, int rate, int block_ms = 80) {
  const size_t block = std::max<size_t>(1, static_cast<size_t>(rate) * static_cast<size_t>(block_ms) / 1000);
  double tone = 0, energy = 0;
  for (size_t at = 0; at < pcm.size(); at += block) {
    const std::vector<int16_t> part(pcm.begin() + static_cast<std::ptrdiff_t>(at),
                                    pcm.begin() + static_cast<std::ptrdiff_t>(std::min(pcm.size(), at + block)));
    double e = 0;
    for (const int16_t v : part) e += double(v) * v;
    tone += ToneShareAt(part, hz, rate) * e;
    energy += e;
  }
  return energy > 0 ? tone / energy : 0;
}

// The talk file's packets decoded with the codec each names.
inline std::vector<int16_t> DecodeTalkFile(const Bytes& bytes, std::vector<media::DeviceFrameHead>* heads) {
  std::vector<int16_t> pcm;
  app_voice_coder* decoder = nullptr;
  for (size_t at = 0; at + media::kFrameHeadSize <= bytes.size();) {
    const media::DeviceFrameHead head = media::ParseFrameHead(bytes.data() + at);
    const size_t end = at + media::kFrameHeadSize + head.length;
    if (head.startCode != media::kFrameStartCode || end > bytes.size()) break;
    heads->push_back(head);
    if (decoder == nullptr) {
      decoder = app_voice_coder_create(
          head.talkCodec == media::kTalkCodecAlaw ? APP_VOICE_ALAW_DECODER : APP_VOICE_ADPCM_DECODER, 8000);
    }
    app_source_frame frame;
    frame.head = head;
    std::vector<uint8_t> out(head.length * 4 + 16);
    const int n = app_voice_coder_process(decoder, &frame, bytes.data() + at + media::kFrameHeadSize,
                                          static_cast<int>(head.length), out.data(), static_cast<int>(out.size()));
    for (int i = 0; i + 1 < n; i += 2) pcm.push_back(static_cast<int16_t>(out[i] | (out[i + 1] << 8)));
    at = end;
  }
  app_voice_coder_destroy(decoder);
  return pcm;
}

}  // namespace playertest
