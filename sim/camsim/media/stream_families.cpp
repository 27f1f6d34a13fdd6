// "livestream.cgi" and "audiostream.cgi": live video and sound of a camera on the
// session's live channel.
//   livestream.cgi?streamid=10&substream=N   starts (or restarts) the video
//   livestream.cgi?streamid=16               stops it
//   audiostream.cgi?streamid=7               G.711 A-law sound
//   audiostream.cgi?streamid=1&adpcm_ver=1   IMA ADPCM sound
//   audiostream.cgi?streamid=16              stops the sound
#include <string>

#include "family_registry.h"
#include "media_settings.h"
#include "session_streamer.h"

namespace camsim {
namespace {

constexpr uint32_t kReplyAudioStream = 24625;

int intParam(const Request& request, const char* name, int fallback) {
  try {
    return std::stoi(request.param(name, std::to_string(fallback)));
  } catch (const std::exception&) {
    return fallback;
  }
}

std::shared_ptr<media::SessionStreamer> streamerOf(FamilyContext& ctx) {
  // An NVR's talk packets belong to its talk channel, whatever sound its session streams.
  return media::SessionStreamer::of(ctx.session, ctx.device.id(), media::mediaSettingsOf(ctx.device.config().raw),
                                    !ctx.device.isNvr());
}

std::vector<Reply> liveStream(FamilyContext& ctx, const Request& request) {
  switch (intParam(request, "streamid", -1)) {
    case 10:
      streamerOf(ctx)->startVideo(intParam(request, "substream", 0) & 0xFF);
      break;
    case 16:
      streamerOf(ctx)->stopVideo();
      break;
    default:
      // Card downloads and time lines (4, 5, 17) belong to the card store's family.
      if (const FamilyHandler* card = findFamily("card:livestream.cgi")) return (*card)(ctx, request);
      break;
  }
  return {};
}

std::vector<Reply> audioStream(FamilyContext& ctx, const Request& request) {
  switch (intParam(request, "streamid", -1)) {
    case 7:
      streamerOf(ctx)->startAudio(media::AudioCodec::Alaw);
      break;
    case 1:
      streamerOf(ctx)->startAudio(media::AudioCodec::Adpcm);
      break;
    case 16:
      streamerOf(ctx)->stopAudio();
      break;
    default:
      return {Reply::values(kReplyAudioStream, {{"result", "-1"}})};
  }
  return {Reply::values(kReplyAudioStream, {{"result", "0"}})};
}

}  // namespace
}  // namespace camsim

CAMSIM_REGISTER_FAMILIES(registerStreamFamilies) {
  camsim::registerFamily("livestream.cgi", camsim::liveStream);
  camsim::registerFamily("audiostream.cgi", camsim::audioStream);
}
