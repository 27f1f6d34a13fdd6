// The WebRTC layer and the sound devices for the receiver's media session, started on
// first use: a process that never receives a share (a live window, a main window that
// only sends) never starts the media framework for it.
#pragma once

#include <memory>

#include "rtc/audio_devices.h"
#include "rtc/peer.h"

namespace services {

// Forward to `rtc::makePeerFactory()` / `rtc::makeAudioDevices()`, made at the first
// call; when the framework is missing every call answers none.
std::shared_ptr<rtc::PeerFactory> pageShareGuestPeerFactory();
std::shared_ptr<rtc::AudioDevices> pageShareGuestAudioDevices();

}  // namespace services
