// The baseline of bench_page_share_latency, in a process of its own: the same page
// frames (the capture's I420 of the same pages, the same code) through a plain
// GStreamer VP8 encode and decode, `appsrc ! vp8enc ! vp8dec ! appsink`, with the
// publisher's encoder settings, at the share's rate. Stages: "push" (the frame is
// copied into the source), "encoded" (out of vp8enc), "decoded" (the sink's picture).
#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <sys/prctl.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "page_share_latency_common.h"
#include "scene/page_share_encoder.h"

namespace page_share_latency {

namespace {

// The pages as the capture converts them (swscale, BT.601 limited range).
std::vector<std::vector<uint8_t>> ConvertedPages() {
  player::PageShareEncoder converter;
  if (!converter.Open(kWidth, kHeight, kWidth, kHeight, kFramesPerSecond, 0, false)) return {};
  std::vector<std::vector<uint8_t>> out;
  for (auto& page : PaintPages()) {
    out.push_back(converter.ConvertToI420({std::move(page), kWidth, kHeight, kWidth * 4, 0}));
  }
  return out;
}

// The frame number of each presentation time (frame n at n / rate), written by the
// pushing thread and read by the encoder's probe.
class FrameTimes {
 public:
  void add(GstClockTime pts, uint32_t frame) {
    std::lock_guard<std::mutex> lock(mutex_);
    frames_[pts] = frame;
    while (frames_.size() > 256) frames_.erase(frames_.begin());
  }
  std::optional<uint32_t> frameAt(GstClockTime pts) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = frames_.find(pts);
    if (it == frames_.end()) return std::nullopt;
    return it->second;
  }

 private:
  std::mutex mutex_;
  std::map<GstClockTime, uint32_t> frames_;
};

GstPadProbeReturn OnEncoded(GstPad*, GstPadProbeInfo* info, gpointer data) {
  const int64_t now = NowNs();
  GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
  if (buffer == nullptr) return GST_PAD_PROBE_OK;
  if (const auto frame = static_cast<FrameTimes*>(data)->frameAt(GST_BUFFER_PTS(buffer))) {
    SayStage("encoded", *frame, now);
  }
  return GST_PAD_PROBE_OK;
}

GstFlowReturn OnDecoded(GstAppSink* sink, gpointer) {
  const int64_t now = NowNs();
  GstSample* sample = gst_app_sink_pull_sample(sink);
  if (sample == nullptr) return GST_FLOW_OK;
  GstMapInfo map;
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  if (buffer != nullptr && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
    if (map.size >= size_t{kWidth} * kHeight) {
      const uint8_t* y = map.data;
      if (const auto frame =
              ReadFrameNumber([y](int x, int row) { return y[static_cast<size_t>(row) * kWidth + x]; })) {
        SayStage("decoded", *frame, now);
      }
    }
    gst_buffer_unmap(buffer, &map);
  }
  gst_sample_unref(sample);
  return GST_FLOW_OK;
}

}  // namespace

int RunBaseline(const std::vector<ScheduledFrame>& schedule) {
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  gst_init(nullptr, nullptr);
  auto pages = ConvertedPages();
  if (pages.size() != kPages || schedule.empty()) {
    Say("state error no pages or no schedule");
    return 2;
  }
  // vp8enc as the WebRTC layer's video source sets it for the publisher: real time (no
  // look-ahead, deadline 1, cpu-used 8, one thread), constant bit rate at the share's
  // bit rate, a key frame every 2 × frame rate.
  const std::string description =
      "appsrc name=source is-live=true format=time caps=video/x-raw,format=I420,width=" + std::to_string(kWidth) +
      ",height=" + std::to_string(kHeight) + ",framerate=" + std::to_string(kFramesPerSecond) +
      "/1 ! vp8enc name=encoder deadline=1 lag-in-frames=0 cpu-used=8 threads=1 end-usage=cbr target-bitrate=" +
      std::to_string(kBitrate) + " keyframe-max-dist=" + std::to_string(kFramesPerSecond * 2) +
      " ! vp8dec ! appsink name=sink sync=false max-buffers=4 drop=true";
  GError* error = nullptr;
  GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
  if (pipeline == nullptr || error != nullptr) {
    Say(std::string("state error ") + (error != nullptr ? error->message : "no pipeline"));
    return 2;
  }
  GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "source");
  GstElement* encoder = gst_bin_get_by_name(GST_BIN(pipeline), "encoder");
  GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
  FrameTimes times;
  GstPad* encoded = gst_element_get_static_pad(encoder, "src");
  gst_pad_add_probe(encoded, GST_PAD_PROBE_TYPE_BUFFER, OnEncoded, &times, nullptr);
  gst_object_unref(encoded);
  GstAppSinkCallbacks callbacks{};
  callbacks.new_sample = OnDecoded;
  gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, nullptr, nullptr);
  gst_element_set_state(pipeline, GST_STATE_PLAYING);

  // The schedule: the frames the page share's capture took, at the same moments
  // after the first; those before the measured ones warm up.
  const size_t frameBytes = pages.front().size();
  const auto start = std::chrono::steady_clock::now();
  double cpuAtGo = 0;
  int64_t wallAtGo = 0;
  std::map<int, ThreadTime> threadsAtGo;
  for (const ScheduledFrame& planned : schedule) {
    std::this_thread::sleep_until(start + std::chrono::nanoseconds(planned.offsetNs));
    if (planned.measured && wallAtGo == 0) {
      cpuAtGo = CpuSeconds();
      wallAtGo = NowNs();
      threadsAtGo = ThreadTimes();
      Say("go " + std::to_string(wallAtGo));
    }
    std::vector<uint8_t>& page = pages[planned.frame % kPages];
    StampI420(page.data(), planned.frame);
    const int64_t now = NowNs();
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, frameBytes, nullptr);
    gst_buffer_fill(buffer, 0, page.data(), frameBytes);
    GST_BUFFER_PTS(buffer) = static_cast<GstClockTime>(planned.offsetNs);
    times.add(GST_BUFFER_PTS(buffer), planned.frame);
    SayStage("push", planned.frame, now);
    if (gst_app_src_push_buffer(GST_APP_SRC(source), buffer) != GST_FLOW_OK) break;
  }
  // The last frames' way through before the time is read.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Say(ThreadCpuLine(threadsAtGo));
  Say("cpu " + std::to_string(CpuSeconds() - cpuAtGo) + " " + std::to_string((NowNs() - wallAtGo) / 1e9));
  gst_app_src_end_of_stream(GST_APP_SRC(source));
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(sink);
  gst_object_unref(encoder);
  gst_object_unref(source);
  gst_object_unref(pipeline);
  return 0;
}

}  // namespace page_share_latency
