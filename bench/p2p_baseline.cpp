/*
 * Measures how soon a camera's stream yields a picture. The stream is read as a frame head, an
 * optional timestamp and a payload, and H.264 payloads go to libavcodec until one gives a frame.
 * The result then passes to the finishing step, which ends the session and turns it into printed
 * output and an exit code.
 */
#include "p2p_baseline.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <memory>
#include <vector>

#include "media/device_frame_head.h"

namespace bench_p2p {

namespace {
// 8388608 bytes: a larger announced length ends the read before any buffer is sized by it.
constexpr uint32_t kLargestFrame = 8 << 20;
using Clock = std::chrono::steady_clock;
}  // namespace

nlohmann::json readJson(const char* path) {
  std::ifstream in(path);
  // With exceptions off, a parse error gives a discarded value, and an unopened file ends the same
  // way as empty input.
  return nlohmann::json::parse(in, nullptr, false);
}

bool firstDecodedPicture(p2p_handle handle, int channel, std::chrono::milliseconds limit) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> context(
      avcodec_alloc_context3(codec), [](AVCodecContext* c) { avcodec_free_context(&c); });
  if (!codec || !context || avcodec_open2(context.get(), codec, nullptr) < 0) return false;
  std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
  std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
  // Reads exactly what the stream says comes next, as the client's player does: a read
  // waits until all the bytes it asks for came (a larger one would wait out its timeout).
  const auto until = Clock::now() + limit;
  // All reads share one deadline. Each waits in steps of 50, and a timeout only leads to another
  // try; a count of zero succeeds without reading.
  const auto readExactly = [&](uint8_t* into, size_t count) {
    size_t got = 0;
    while (got < count && Clock::now() < until) {
      int size = int(count - got);
      const int rc = p2p_client_read(handle, channel, into + got, &size, 50);
      // Bytes reported along with a timeout or an error still count.
      got += size_t(std::max(size, 0));
      if (rc != P2P_OK && rc != P2P_ERR_TIMEOUT) return false;
    }
    return got == count;
  };
  uint8_t headBytes[media::kFrameHeadSize + media::kFrameTimestampSize];
  std::vector<uint8_t> payload;
  while (readExactly(headBytes, media::kFrameHeadSize)) {
    const media::DeviceFrameHead head = media::ParseFrameHead(headBytes);
    if (head.startCode != media::kFrameStartCode || head.length > kLargestFrame) return false;
    // The timestamp is not used, but must be consumed so that the payload starts at the right
    // byte.
    if (head.hasTimestamp() && !readExactly(headBytes + media::kFrameHeadSize, media::kFrameTimestampSize))
      return false;
    payload.resize(head.length);
    if (!readExactly(payload.data(), payload.size())) return false;
    // Other frame types have been read in full by now, so skipping them keeps the next head
    // aligned.
    if (head.type == media::kFrameH264Key || head.type == media::kFrameH264) {
      packet->data = payload.data();
      packet->size = int(payload.size());
      // A refused packet or a decoder that has no picture yet is not an error here: the next frame
      // is tried.
      if (avcodec_send_packet(context.get(), packet.get()) == 0 &&
          avcodec_receive_frame(context.get(), frame.get()) == 0)
        return true;
    }
  }
  return false;
}

int finishRun(p2p_handle handle, bool pictured, Clock::time_point start, const std::string& deviceId) {
  // Taken before the session is destroyed, so the teardown is not in the printed time.
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  p2p_client_destroy(handle);
  if (!pictured) {
    std::fprintf(stderr, "no decoded picture from %s\n", deviceId.c_str());
    return 1;
  }
  std::printf("%.4f\n", seconds);
  return 0;
}

}  // namespace bench_p2p
