/*
 * Hooks the pad pushes of the whole process and turns those leaving a few known elements into
 * SayStage reports of a frame number and a time. Only raw pictures show their frame number, so the
 * other stages are joined to it by presentation time through the shared Table. On the sender,
 * appsrc pushes fill the table and the encoder and payloader look frames up in it. On the
 * receiver, the depayloader's time waits there until the decoder's picture gives the number. Start
 * must run before the pipelines push, because each pad keeps the role found at its first push.
 */
#include "page_share_latency_stage_tracer.h"

#include <gst/gst.h>

#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include "page_share_latency_common.h"

namespace page_share_latency {

namespace {

// What a pad's pushes are to the bench; kept on the pad once known.
enum class PadRole : int { none = 1, rawSource, encoder, payloader, depayloader, decoder };

struct Table {
  bool sender = false;
  std::mutex mutex;
  // Presentation time → frame (sender: read at the encoder's input; receiver: time of
  // the depayloader's output, waiting for the decoder's picture to name its frame).
  std::map<GstClockTime, uint32_t> frames;
  std::map<GstClockTime, int64_t> depayloaded;
};

Table& table() {
  static Table t;
  return t;
}

GQuark RoleQuark() {
  static const GQuark quark = g_quark_from_static_string("page-share-latency-role");
  return quark;
}

// Classifies a pad by the factory name of its element and stores the answer on the pad. Missing
// qdata reads as 0, which is why PadRole starts at 1: even none is remembered, and the lookup is
// not repeated at every push.
PadRole RoleOf(GstPad* pad) {
  if (const auto known = GPOINTER_TO_INT(g_object_get_qdata(G_OBJECT(pad), RoleQuark())); known != 0) {
    return static_cast<PadRole>(known);
  }
  PadRole role = PadRole::none;
  GstObject* parent = GST_OBJECT_PARENT(pad);
  // A ghost pad's parent is a bin, whose factory matches none of the names, so a buffer crossing a
  // bin's edge is not reported again.
  if (GST_PAD_IS_SRC(pad) && parent != nullptr && GST_IS_ELEMENT(parent)) {
    if (GstElementFactory* factory = gst_element_get_factory(GST_ELEMENT(parent))) {
      const char* name = gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory));
      const bool sender = table().sender;
      if (sender && std::strcmp(name, "appsrc") == 0) role = PadRole::rawSource;
      if (sender && std::strcmp(name, "vp8enc") == 0) role = PadRole::encoder;
      if (sender && std::strcmp(name, "rtpvp8pay") == 0) role = PadRole::payloader;
      if (!sender && std::strcmp(name, "rtpvp8depay") == 0) role = PadRole::depayloader;
      if (!sender && std::strcmp(name, "vp8dec") == 0) role = PadRole::decoder;
    }
  }
  g_object_set_qdata(G_OBJECT(pad), RoleQuark(), GINT_TO_POINTER(static_cast<int>(role)));
  return role;
}

// The code of a raw kWidth × kHeight I420 picture.
std::optional<uint32_t> FrameOf(GstBuffer* buffer) {
  // I420 has a full luma plane and two quarter-size chroma planes, hence 3/2: a 640 × 480 picture
  // would take 460800 bytes. A smaller buffer has no number to read.
  if (gst_buffer_get_size(buffer) < size_t{kWidth} * kHeight * 3 / 2) return std::nullopt;
  GstMapInfo map;
  if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return std::nullopt;
  const uint8_t* y = map.data;
  // Reads luma only, with rows taken as exactly kWidth bytes apart. The lambda points into the
  // mapped memory, so the number must be read before the unmap.
  const auto frame = ReadFrameNumber([y](int x, int row) { return y[static_cast<size_t>(row) * kWidth + x]; });
  gst_buffer_unmap(buffer, &map);
  return frame;
}

// The caller holds the table's mutex. A repeated pts overwrites its frame; past 256 entries the
// lowest pts goes first.
void Remember(std::map<GstClockTime, uint32_t>& map, GstClockTime pts, uint32_t frame) {
  map[pts] = frame;
  while (map.size() > 256) map.erase(map.begin());
}

void OnBuffer(GstPad* pad, GstBuffer* buffer, bool firstOfList) {
  const PadRole role = RoleOf(pad);
  if (role == PadRole::none || buffer == nullptr) return;
  // Taken before the picture is mapped or the lock awaited, so the tracer's own work does not
  // count in the reported time.
  const int64_t now = NowNs();
  const GstClockTime pts = GST_BUFFER_PTS(buffer);
  Table& t = table();
  if (role == PadRole::rawSource) {
    if (const auto frame = FrameOf(buffer)) {
      std::lock_guard<std::mutex> lock(t.mutex);
      Remember(t.frames, pts, *frame);
    }
    return;
  }
  if (role == PadRole::decoder) {
    const auto frame = FrameOf(buffer);
    if (!frame) return;
    std::optional<int64_t> depayloaded;
    {
      std::lock_guard<std::mutex> lock(t.mutex);
      if (const auto it = t.depayloaded.find(pts); it != t.depayloaded.end()) depayloaded = it->second;
    }
    // Reported late but with the time saved at the depayloader's push; a picture whose pts was not
    // stored still gets its vp8dec report.
    if (depayloaded) SayStage("depayloaded", *frame, *depayloaded);
    SayStage("vp8dec", *frame, now);
    return;
  }
  std::lock_guard<std::mutex> lock(t.mutex);
  if (role == PadRole::depayloader) {
    t.depayloaded[pts] = now;
    while (t.depayloaded.size() > 256) t.depayloaded.erase(t.depayloaded.begin());
    return;
  }
  // The encoder and payloader are matched by the pts seen at appsrc; a buffer with an unknown pts
  // is not reported.
  const auto it = t.frames.find(pts);
  if (it == t.frames.end()) return;
  // The first time a frame is seen is what counts (the coordinator keeps the first).
  if (role == PadRole::encoder) SayStage("encoded", it->second, now);
  if (role == PadRole::payloader && firstOfList) SayStage("payloaded", it->second, now);
}

// The tracer hooks' signatures (GStreamer's "pad-push-pre" and "pad-push-list-pre").
void OnPushPre(GObject*, GstClockTime, GstPad* pad, GstBuffer* buffer) { OnBuffer(pad, buffer, true); }
// One call stands for the whole list, timed when the list is pushed; its later buffers are not
// looked at.
void OnPushListPre(GObject*, GstClockTime, GstPad* pad, GstBufferList* list) {
  if (list != nullptr && gst_buffer_list_length(list) > 0) OnBuffer(pad, gst_buffer_list_get(list, 0), true);
}

// GstTracer is abstract: a subclass that adds nothing.
GType TracerType() {
  static const GType type =
      g_type_register_static_simple(GST_TYPE_TRACER, "PageShareLatencyTracer", sizeof(GstTracerClass), nullptr,
                                    sizeof(GstTracer), nullptr, static_cast<GTypeFlags>(0));
  return type;
}

void Start(bool sender) {
  gst_init(nullptr, nullptr);
  // Set before the hooks are registered, since RoleOf reads it to choose which element names
  // count.
  table().sender = sender;
  // One tracer object for the process's life; its hooks see every pipeline.
  static GstTracer* tracer = nullptr;
  // A later call must not register the hooks twice, or each push would be reported twice.
  if (tracer != nullptr) return;
  tracer = GST_TRACER(g_object_new(TracerType(), nullptr));
  gst_tracing_register_hook(tracer, "pad-push-pre", G_CALLBACK(OnPushPre));
  gst_tracing_register_hook(tracer, "pad-push-list-pre", G_CALLBACK(OnPushListPre));
}

}  // namespace

void TraceSenderStages() { Start(true); }
void TraceReceiverStages() { Start(false); }

}  // namespace page_share_latency
