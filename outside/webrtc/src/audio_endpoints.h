// The sound inputs and outputs this machine offers: the media framework's device
// monitor (its sound servers and cards) and the clients of a running JACK server,
// each with a stable id and a way to make the element that plays or captures on it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gst_common.h"
#include "rtc/audio_devices.h"

namespace rtc::detail {

enum class AudioDirection { output, input };

struct AudioEndpoint {
  MediaDeviceInfo info;
  // A new sink (output) or source (input) element on this device.
  std::function<GstElement*()> makeElement;
  // Channels the element should be given (its port count); 0: what it negotiates.
  int channels = 0;
};

// The JACK client the list looks through, shared by a devices object and its outputs
// and closed with the last of them (before the server goes, its semaphore with it).
class JackLookout;
std::shared_ptr<JackLookout> makeJackLookout();

// Every device present now, outputs first.
std::vector<AudioEndpoint> listAudioEndpoints(JackLookout& jack);

// A new element for `deviceId` in `direction`, already open (READY); an empty id is
// the system's default (the highest-ranked sink or source that opens). Null with
// *error when the id is unknown or its device does not open.
GstElement* openAudioEndpoint(JackLookout& jack, AudioDirection direction, const std::string& deviceId, int* channels,
                              std::string* error);

// Client names of the JACK elements this layer makes; they and the other streams of
// this process are left out of the list.
inline constexpr const char* kOwnJackClientPrefix = "corvane-audio";

// Whether JACK client `name` is one of the streams of process `pid` of program
// `program`: our JACK elements, or ALSA's JACK plug-in. The plug-in names its client
// "<program>.P.<pid>.<n>" for playback, ".C." for capture, in a buffer of 32 bytes: a
// long program name is cut to 31 characters with no pid left in it (and the server
// may add "-01" to a name taken twice).
bool isOwnJackClientName(const std::string& name, const std::string& program, const std::string& pid);

}  // namespace rtc::detail
