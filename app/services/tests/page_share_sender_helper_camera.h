// The sender helper's camera: camsim started in the helper's own namespace with one
// camera, signed in as the live page signs a device in (its session, the login, the live
// stream) and played by the player plugin's device player, whose sound and talk the
// share's publisher uses.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "camsim_fixture.h"
#include "device_player/ruv_device.h"

namespace services::guest_test {

// The camera's id, password and the pitch of its sound.
inline constexpr const char* kHelperCameraId = "CAM1";
inline constexpr int kHelperCameraToneHz = 700;

class HelperCamera {
 public:
  // Null with *error when camsim does not start or the camera does not sign in.
  static std::unique_ptr<HelperCamera> start(const std::filesystem::path& folder, std::string* error);
  ~HelperCamera();
  HelperCamera(const HelperCamera&) = delete;
  HelperCamera& operator=(const HelperCamera&) = delete;

  const std::shared_ptr<device_player::RUVDevice>& device() const { return device_; }
  int64_t handle() const { return handle_; }
  // The live page's sound switch of the camera: its G.711 sound on, or off.
  bool switchSound(bool on);
  // The talk packets camsim logged since the last call, and the share of their sound
  // (decoded as camsim stored it) at `hz` and at the camera's own tone, 0 to 1, block by
  // block (playertest::BlockToneShareAt: the talk crossed a real-time path).
  struct Heard {
    size_t packets = 0;
    double level = 0;
    double camera = 0;
  };
  Heard heardSinceLastAsked(double hz);
  // A talk of this machine's own live page to the camera (as its talk switch does),
  // then its end.
  bool talkLocally();

 private:
  HelperCamera() = default;
  bool send(uint32_t kind, const std::string& payload);

  std::unique_ptr<testsupport::CamsimFixture> camsim_;
  std::filesystem::path talkFile_;
  int64_t handle_ = 0;
  std::shared_ptr<device_player::RUVDevice> device_;
  size_t talkPacketsSeen_ = 0;
  std::uintmax_t talkBytesSeen_ = 0;
};

}  // namespace services::guest_test
