/*
 * Starts a simulated camera and signs in to it as a p2p client, so that a test can play its sound
 * and measure the talk sent to it. start() builds in a fixed order: camsim, client handle,
 * session, login, stream request, then the device player on that same handle. The destructor takes
 * the player and the handle down in reverse. Talk is measured from camsim's log and its talk file,
 * and two counters remember how much of each was already read.
 */
#include "page_share_sender_helper_camera.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "camsim_talk_device.h"
#include "p2p/command_wire.h"
#include "p2p/p2p_client.h"

namespace services::guest_test {

namespace {

constexpr const char* kPassword = "helper-camera-pw";

// A file that cannot be opened gives no bytes, so the caller's offset stays where it was and the
// next call tries again from there.
std::vector<uint8_t> bytesFrom(const std::filesystem::path& file, std::uintmax_t offset) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  in.seekg(static_cast<std::streamoff>(offset));
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

std::unique_ptr<HelperCamera> HelperCamera::start(const std::filesystem::path& folder, std::string* error) {
  std::unique_ptr<HelperCamera> camera(new HelperCamera());
  camera->talkFile_ = folder / "talk.kq";
  const nlohmann::json fixture = {{"devices",
                                   {{{"id", kHelperCameraId},
                                     {"password", kPassword},
                                     {"media",
                                      {{"width", 160},
                                       {"height", 120},
                                       {"fps", 15},
                                       {"tone_hz", kHelperCameraToneHz},
                                       {"talk_file", camera->talkFile_.string()}}}}}}};
  camera->camsim_ = testsupport::CamsimFixture::start(fixture, error);
  if (!camera->camsim_) return nullptr;
  if (p2p_client_create(kHelperCameraId, &camera->handle_) != P2P_OK) {
    *error = "no p2p client";
    return nullptr;
  }
  // The || chain stops at the first failure: no login without a connection, no stream request
  // without a login. On failure the returning unique_ptr runs the destructor, which destroys the
  // handle and skips the device still unset.
  if (p2p_client_connect(camera->handle_, camera->camsim_->initString().c_str(), 5000) != P2P_OK ||
      !camera->send(p2p::wire::kRequestLogin, p2p::wire::encodeLogin("admin", kPassword)) ||
      !camera->send(p2p::wire::kRequestCgi, "livestream.cgi?streamid=10&substream=1&")) {
    *error = "the camera did not sign in";
    return nullptr;
  }
  camera->device_ = std::make_shared<device_player::RUVDevice>(camera->handle_);
  camera->device_->UpdateDeviceInfo({{"id", kHelperCameraId}, {"support_g711a", "1"}, {"audio_16k", "0"}});
  // The live loop reads the stream; with no page to show it on, it hands the pictures to
  // no cell and the sound to the device's listeners.
  (void)camera->device_->LivePlay({0}, nullptr, -1);
  return camera;
}

// The player uses the handle, so it quits and is released before the handle is destroyed. camsim_
// is a member and outlives both.
HelperCamera::~HelperCamera() {
  if (device_) device_->QuitLivePlay(-1, 0);
  device_.reset();
  if (handle_ != 0) p2p_client_destroy(handle_);
}

bool HelperCamera::send(uint32_t kind, const std::string& payload) {
  const std::string command = p2p::wire::encodeCommand(kind, payload);
  // A short write counts as a failure too.
  return p2p_client_write(handle_, 0, command.data(), static_cast<int>(command.size())) ==
         static_cast<int>(command.size());
}

bool HelperCamera::switchSound(bool on) {
  return send(p2p::wire::kRequestCgi, on ? "audiostream.cgi?streamid=7&" : "audiostream.cgi?streamid=16&");
}

HelperCamera::Heard HelperCamera::heardSinceLastAsked(double hz) {
  Heard heard;
  size_t packets = 0;
  for (const auto& entry : camsim_->readLog()) packets += entry.value("event", "") == "talk" ? 1 : 0;
  // The log is read whole each time, so the news is the difference: 20 entries after 12 seen give
  // 8. The min keeps the unsigned subtraction from wrapping if the log holds fewer than before.
  heard.packets = packets - std::min(packets, talkPacketsSeen_);
  talkPacketsSeen_ = packets;
  const std::vector<uint8_t> bytes = bytesFrom(talkFile_, talkBytesSeen_);
  talkBytesSeen_ += bytes.size();
  std::vector<media::DeviceFrameHead> heads;
  const std::vector<int16_t> pcm = playertest::DecodeTalkFile(bytes, &heads);
  heard.level = playertest::BlockToneShareAt(pcm, hz, 8000);
  heard.camera = playertest::BlockToneShareAt(pcm, kHelperCameraToneHz, 8000);
  return heard;
}

bool HelperCamera::talkLocally() {
  // The talk switch takes the device's talk before it opens this machine's microphone;
  // without one here the opening may fail, the takeover has happened all the same.
  (void)device_->SwitchInputAudio(true, [](const std::string&, int64_t) {});
  // Only the result of switching off is returned.
  return device_->SwitchInputAudio(false, [](const std::string&, int64_t) {});
}

}  // namespace services::guest_test
