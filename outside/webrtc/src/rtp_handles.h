// The sender and transceiver handles a peer connection gives out: a sender carries
// one local track over one of webrtcbin's sink pads; a transceiver is one m-line.
#pragma once

#include <gst/webrtc/webrtc.h>

#include <memory>
#include <mutex>

#include "gst_common.h"
#include "local_media.h"
#include "rtc/peer.h"

namespace rtc::detail {

class GstRtpSender final : public RtpSender {
 public:
  // `wire` is the source whose bin feeds `sinkPad`; both references are taken.
  GstRtpSender(std::shared_ptr<MediaTrack> track, std::shared_ptr<LocalSource> wire, GstPad* sinkPad,
               GstWebRTCRTPTransceiver* transceiver);
  ~GstRtpSender() override;
  GstRtpSender(const GstRtpSender&) = delete;
  GstRtpSender& operator=(const GstRtpSender&) = delete;

  std::shared_ptr<MediaTrack> track() const override;
  bool replaceTrack(std::shared_ptr<MediaTrack> track) override;

  // Stops its sound and refuses from now on; false when it was removed already.
  bool markRemoved();
  const std::shared_ptr<LocalSource>& wire() const { return wire_; }
  GstPad* sinkPad() const { return sinkPad_; }
  GstWebRTCRTPTransceiver* transceiver() const { return transceiver_; }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<MediaTrack> track_;
  const std::shared_ptr<LocalSource> wire_;
  GstPad* const sinkPad_;
  GstWebRTCRTPTransceiver* const transceiver_;
  bool removed_ = false;
};

class GstRtpTransceiver final : public RtpTransceiver {
 public:
  // Takes a reference; `fallback` is the kind when webrtcbin has not set one yet.
  GstRtpTransceiver(GstWebRTCRTPTransceiver* transceiver, MediaKind fallback);
  ~GstRtpTransceiver() override;
  GstRtpTransceiver(const GstRtpTransceiver&) = delete;
  GstRtpTransceiver& operator=(const GstRtpTransceiver&) = delete;

  MediaKind kind() const override;
  std::string mid() const override;
  bool setCodecPreferences(const std::vector<RtpCodecCapability>& codecs) override;

 private:
  GstWebRTCRTPTransceiver* const transceiver_;
  const MediaKind fallback_;
};

// The kind webrtcbin gives a transceiver, or none while it has none.
std::optional<MediaKind> transceiverKind(GstWebRTCRTPTransceiver* transceiver);
// Whether the transceiver already stands in a description (it has an m-line).
bool hasMLine(GstWebRTCRTPTransceiver* transceiver);

}  // namespace rtc::detail
