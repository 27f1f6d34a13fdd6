// NVR live streams: {"live_start":{"chns":M,"streammask":S}} streams the channel
// cameras of mask M on the session (tag 144, their channel byte); {"live_stop":{}}
// ends them. {"live_talk":{"start":1|0,"chn":n}} opens the talk channel of a channel
// that streams on the session, or closes the open one (nvr_talk.h). All answer
// {"<name>":{"result":0}}, or -1 for a malformed request or a channel not streaming.
#include "family_registry.h"
#include "media_log.h"
#include "media_settings.h"
#include "nvr_live_streamer.h"
#include "nvr_talk.h"
#include "p2p/device_server.h"
#include "sim/common/json_checks.h"

namespace camsim {
namespace {

using nlohmann::ordered_json;

// The highest bit index looked at in a mask, and the highest channel that live_talk takes.
constexpr int kMaskBits = 63;

Reply result(const char* name, int value) {
  ordered_json reply;
  reply[name] = {{"result", value}};
  return Reply::jsonObject(reply);
}

std::vector<Reply> liveStart(FamilyContext& ctx, const Request& request) {
  if (!ctx.device.isNvr()) return {};
  const ordered_json& body = request.json.at("live_start");
  // chns must be present, while a missing streammask counts as 0, which makes no channel a main
  // stream.
  if (!body.is_object() || !body.contains("chns")) return {result("live_start", -1)};
  // The lower bound 0 refuses negative masks, so the shifts below work on non-negative values.
  const auto chns = sim::integerIn(body.at("chns"), 0, INT64_MAX);
  const auto streammask =
      body.contains("streammask") ? sim::integerIn(body.at("streammask"), 0, INT64_MAX) : std::optional<int64_t>(0);
  if (!chns || !streammask) return {result("live_start", -1)};
  std::map<int, media::NvrChannelStream> streams;
  for (const auto& [chn, camera] : ctx.device.channels()) {
    // The range is tested before the shift, since shifting a 64-bit value by a negative count or
    // by 64 and more is undefined. With chns 5 (binary 101) channels 0 and 2 pass; with streammask
    // 4 only channel 2 of them is a main stream.
    if (chn < 0 || chn > kMaskBits || ((*chns >> chn) & 1) == 0) continue;
    streams[chn] = media::NvrChannelStream{camera->id(), ctx.device.id(), media::mediaSettingsOf(camera->config().raw),
                                           ((*streammask >> chn) & 1) != 0};
  }
  // Bits without a camera are ignored, so a mask that matches none hands over an empty set: that
  // ends what was streaming and is still answered with 0.
  media::NvrLiveStreamer::of(ctx.session)->start(std::move(streams));
  return {result("live_start", 0)};
}

std::vector<Reply> liveStop(FamilyContext& ctx, const Request&) {
  if (!ctx.device.isNvr()) return {};
  media::NvrLiveStreamer::of(ctx.session)->stop();
  return {result("live_stop", 0)};
}

std::vector<Reply> liveTalk(FamilyContext& ctx, const Request& request) {
  if (!ctx.device.isNvr()) return {};
  const ordered_json& body = request.json.at("live_talk");
  if (!body.is_object() || !body.contains("start") || !body.contains("chn")) return {result("live_talk", -1)};
  const auto start = sim::integerIn(body.at("start"), 0, 1);
  const auto chn = sim::integerIn(body.at("chn"), 0, kMaskBits);
  if (!start || !chn) return {result("live_talk", -1)};
  const auto talk = media::NvrTalk::of(ctx.session, ctx.device.id());
  std::optional<int> closed;
  if (*start == 1) {
    // Tested before open(), so a refused request leaves a channel that is already open as it was,
    // and logs nothing.
    if (!media::NvrLiveStreamer::of(ctx.session)->streams(static_cast<int>(*chn))) return {result("live_talk", -1)};
    talk->open(static_cast<int>(*chn));
  } else {
    // Closes whichever channel is open, whatever chn the request names; chn must still be present
    // and in range.
    closed = talk->close();
  }
  ordered_json entry{{"event", "live_talk"},
                     {"device", ctx.device.id()},
                     {"session", ctx.session->id()},
                     {"start", *start},
                     {"chn", *chn}};
  // A null in the log tells that no channel was open.
  if (*start == 0) entry["closed"] = closed ? ordered_json(*closed) : ordered_json(nullptr);
  media::logMediaEvent(entry);
  return {result("live_talk", 0)};
}

}  // namespace
}  // namespace camsim

CAMSIM_REGISTER_FAMILIES(registerNvrLiveFamilies) {
  camsim::registerFamily("nvr:live_start", camsim::liveStart);
  camsim::registerFamily("nvr:live_stop", camsim::liveStop);
  camsim::registerFamily("nvr:live_talk", camsim::liveTalk);
}
