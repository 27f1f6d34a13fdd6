/*
 * Selects the sound library through one atomic pointer, where null means PortAudio, and shares its
 * start and end among users by a count. Each acquire that returns 0 needs one release; both change
 * the count under the same mutex. The diagnostics leave the count alone and only query the current
 * system and log.
 */
#include "device_player/sound_system.h"

#include <atomic>
#include <mutex>

#include "plugin/player_log.h"

namespace device_player {

SoundSystem& PortAudioSoundSystem();

namespace {

std::atomic<SoundSystem*> currentSystem{nullptr};
std::mutex usersMutex;
int users = 0;

}  // namespace

SoundSystem& CurrentSoundSystem() {
  SoundSystem* system = currentSystem.load();
  return system != nullptr ? *system : PortAudioSoundSystem();
}

// Start and end go to whichever system is set at that moment, so swap only while the count is 0;
// otherwise one system gets Initialize and another gets Terminate.
SoundSystem* SetSoundSystem(SoundSystem* system) { return currentSystem.exchange(system); }

int AcquirePortAudio() {
  // The lock is held through Initialize, so a second caller cannot return 0 while the library is
  // still starting.
  std::lock_guard<std::mutex> guard(usersMutex);
  if (users == 0) {
    const int error = CurrentSoundSystem().Initialize();
    // A failed start leaves the count at 0: the next caller tries again, and this one has nothing
    // to release.
    if (error != 0) return error;
  }
  ++users;
  return 0;
}

void ReleasePortAudio() {
  std::lock_guard<std::mutex> guard(usersMutex);
  // A surplus release is ignored; a negative count would make the next first user miss the start.
  if (users <= 0) return;
  if (--users == 0) CurrentSoundSystem().Terminate();
}

int PortAudioUsers() {
  std::lock_guard<std::mutex> guard(usersMutex);
  return users;
}

void LogOutputDeviceDiagnostics(const char* prefix) {
  SoundSystem& system = CurrentSoundSystem();
  const SoundDeviceInfo device = system.DefaultOutput();
  if (device.index < 0) {
    const HostError host = system.LastHostError();
    PLAYER_LOG(warn, "%s: no default output device deviceCount=%d hostApiCount=%d lastHostError(api=%ld code=%ld text=%s)",
               prefix, system.DeviceCount(), system.HostApiCount(), host.api, host.code, host.text.c_str());
  } else if (!device.hasInfo) {
    PLAYER_LOG(warn, "%s: default output device index=%d info unavailable", prefix, device.index);
  } else {
    PLAYER_LOG(warn, "%s: output device index=%d name=%s maxOutputChannels=%d defaultSampleRate=%.0f", prefix,
               device.index, device.name.c_str(), device.maxOutputChannels, device.defaultSampleRate);
  }
}

void LogInputDeviceDiagnostics(const char* prefix) {
  SoundSystem& system = CurrentSoundSystem();
  const SoundDeviceInfo device = system.DefaultInput();
  if (device.index < 0) {
    const HostError host = system.LastHostError();
    PLAYER_LOG(warn, "%s: no default input device deviceCount=%d hostApiCount=%d lastHostError(api=%ld code=%ld text=%s)",
               prefix, system.DeviceCount(), system.HostApiCount(), host.api, host.code, host.text.c_str());
  } else if (!device.hasInfo) {
    PLAYER_LOG(warn, "%s: default input device index=%d info unavailable", prefix, device.index);
  } else {
    PLAYER_LOG(warn, "%s: input device index=%d name=%s maxInputChannels=%d defaultSampleRate=%.0f hostApi=%s", prefix,
               device.index, device.name.c_str(), device.maxInputChannels, device.defaultSampleRate,
               device.hostApi.c_str());
  }
}

}  // namespace device_player
