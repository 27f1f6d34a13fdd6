/*
 * Keeps shared references to tracks that can be added until disposal, after which the set stays
 * empty.
 */
#include "services/page_share_guest/page_share_guest_media_stream.h"

namespace services {

std::vector<std::shared_ptr<rtc::MediaTrack>> PageShareGuestMediaStream::audioTracks() const {
  std::vector<std::shared_ptr<rtc::MediaTrack>> audio;
  for (const auto& track : tracks_) {
    if (track->kind() == "audio") audio.push_back(track);
  }
  return audio;
}

bool PageShareGuestMediaStream::holds(const rtc::MediaTrack& track) const {
  for (const auto& held : tracks_) {
    // Compared by kind and id, so another object for the same track counts as held.
    if (held->kind() == track.kind() && held->id() == track.id()) return true;
  }
  return false;
}

void PageShareGuestMediaStream::addTrack(std::shared_ptr<rtc::MediaTrack> track) {
  // A track arriving after disposal is dropped, otherwise it would be kept unreleased.
  if (track == nullptr || disposed_) return;
  tracks_.push_back(std::move(track));
}

bool PageShareGuestMediaStream::dispose() {
  if (disposed_) return false;
  disposed_ = true;
  tracks_.clear();
  return true;
}

}  // namespace services
