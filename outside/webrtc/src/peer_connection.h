// The peer connection over one pipeline holding a webrtcbin, the local sources'
// bins and a decoding branch per received track.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <gst/webrtc/webrtc.h>

#include "gst_common.h"
#include "local_media.h"
#include "remote_track.h"
#include "rtc/peer.h"
#include "rtp_handles.h"

namespace rtc::detail {

class GstPeerConnection final : public PeerConnection, public std::enable_shared_from_this<GstPeerConnection> {
 public:
  static std::shared_ptr<GstPeerConnection> create(const PeerConfig& config);
  ~GstPeerConnection() override;

  std::shared_ptr<RtpSender> addTrack(std::shared_ptr<MediaTrack> track,
                                      const std::vector<std::string>& streamIds) override;
  bool removeTrack(const std::shared_ptr<RtpSender>& sender) override;
  std::vector<std::shared_ptr<RtpTransceiver>> transceivers() override;
  bool addTransceiver(MediaKind kind, Direction direction, const std::vector<std::string>& codecs) override;
  void registerObserver(std::weak_ptr<PeerObserver> observer) override;
  void deregisterObserver() override;
  void createOffer(const OfferOptions& options, SdpCallback onSuccess, FailureCallback onFailure) override;
  void createAnswer(SdpCallback onSuccess, FailureCallback onFailure) override;
  void setLocalDescription(const std::string& sdp, const std::string& type, DoneCallback onSuccess,
                           FailureCallback onFailure) override;
  void setRemoteDescription(const std::string& sdp, const std::string& type, DoneCallback onSuccess,
                            FailureCallback onFailure) override;
  bool addIceCandidate(const std::string& sdpMid, int32_t sdpMLineIndex, const std::string& candidate) override;
  PeerStats stats() const override;
  void getStats(StatsCallback onStats, FailureCallback onFailure) override;
  PeerConnectionState connectionState() const override;
  IceConnectionState iceConnectionState() const override;
  // The decode branches' picture counters added to the inbound video report.
  void addFrameCounts(std::vector<StatsReport>& reports) const;
  void close() override;

 private:
  GstPeerConnection(const PeerConfig& config, GstElement* pipeline, GstElement* webrtc);
  void connectSignals();
  // The observer, when the connection is open and it still exists.
  std::shared_ptr<PeerObserver> observer();
  bool isClosed();
  void applyOfferOptions(const OfferOptions& options);
  // The serial of the next sink pad: one past the transceivers there are.
  guint nextSinkSerial();
  // While a remote offer waits for the answer: a receiving transceiver for each of
  // its m-lines that none would take, so that codec preferences can be set before
  // the answer (webrtcbin makes them only while answering).
  void adoptOfferedMLines();
  void describe(bool local, const std::string& sdp, const std::string& type, DoneCallback onSuccess,
                FailureCallback onFailure);

  static void onIceCandidate(GstElement* webrtc, guint mline, gchar* candidate, gpointer self);
  static void onConnectionState(GObject* webrtc, GParamSpec*, gpointer self);
  static void onIceConnectionState(GObject* webrtc, GParamSpec*, gpointer self);
  static void onPadAdded(GstElement* webrtc, GstPad* pad, gpointer self);
  static void onPadRemoved(GstElement* webrtc, GstPad* pad, gpointer self);

  PeerConfig config_;
  GstElement* pipeline_;  // owned until close
  GstElement* webrtc_;    // owned by pipeline_
  mutable std::mutex mutex_;
  bool closed_ = false;
  std::weak_ptr<PeerObserver> observer_;
  std::vector<std::shared_ptr<LocalSource>> sources_;
  struct OwnTransceiver {
    GstWebRTCRTPTransceiver* transceiver;  // owned by webrtc_
    MediaKind kind;
    bool sending;  // has a local track
  };
  std::vector<OwnTransceiver> transceivers_;
  std::vector<std::shared_ptr<GstRtpSender>> senders_;
  std::map<GstPad*, std::shared_ptr<RemoteTrack>> remote_;
  uint64_t decodedVideo_ = 0;  // of removed tracks
  uint64_t decodedAudio_ = 0;
};

}  // namespace rtc::detail
