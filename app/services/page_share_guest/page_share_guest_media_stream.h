// A media stream of the receiver: a labelled set of tracks (the sender's remote
// tracks, bound together for the renderer). Disposing releases the tracks; a stream
// is disposed once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "rtc/peer.h"

namespace services {

class PageShareGuestMediaStream {
 public:
  explicit PageShareGuestMediaStream(std::string label) : label_(std::move(label)) {}

  const std::string& label() const { return label_; }
  const std::vector<std::shared_ptr<rtc::MediaTrack>>& tracks() const { return tracks_; }
  std::vector<std::shared_ptr<rtc::MediaTrack>> audioTracks() const;
  // A track of the same kind and id is there.
  bool holds(const rtc::MediaTrack& track) const;
  void addTrack(std::shared_ptr<rtc::MediaTrack> track);
  // False when it was disposed already.
  [[nodiscard]] bool dispose();
  bool disposed() const { return disposed_; }

 private:
  std::string label_;
  std::vector<std::shared_ptr<rtc::MediaTrack>> tracks_;
  bool disposed_ = false;
};

}  // namespace services
