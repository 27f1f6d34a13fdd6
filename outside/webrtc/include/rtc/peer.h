// A small class API for one WebRTC peer connection, used by both ends of a page
// share: session descriptions, trickle ICE candidates, transceivers with codec
// preferences, application-fed I420 video (sent as VP8) and 16-bit PCM sound (sent
// as Opus, resampled), senders whose track can be replaced, received sound as PCM and
// received video as I420, states, counters and statistics reports. Handles are shared pointers; a creation that fails
// gives null.
//
// Threads: the library calls observers, completion callbacks and sinks on threads
// of its own, and a completion callback may also run inside the call that asked for
// it (a closed connection refuses at once): callers hold none of their locks across
// a call into this API.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace rtc {

// Values follow the numbering the publisher's state names are keyed by.
enum class PeerConnectionState { initial = 0, connecting = 1, connected = 2, disconnected = 3, failed = 4, closed = 5 };
enum class IceConnectionState {
  initial = 0,
  checking = 1,
  completed = 2,
  connected = 3,
  failed = 4,
  disconnected = 5,
  closed = 6
};

enum class MediaKind { audio, video };
enum class Direction { sendRecv, sendOnly, recvOnly, inactive };

struct IceCandidate {
  std::string candidate;
  std::string sdpMid;
  int32_t sdpMLineIndex = 0;
};

struct SdpParseError {
  std::string line;
  std::string description;
};

struct SessionDescription {
  std::string type;  // "offer" or "answer"
  std::string sdp;
};

// The description when the text parses as SDP of a known type; otherwise none, with
// `error` (when given) telling the first line that failed.
std::optional<SessionDescription> parseSessionDescription(const std::string& type, const std::string& sdp,
                                                          SdpParseError* error);

// One picture in planar YUV 4:2:0; the planes belong to the caller.
struct I420Frame {
  int32_t width = 0;
  int32_t height = 0;
  const uint8_t* y = nullptr;
  int32_t strideY = 0;
  const uint8_t* u = nullptr;
  int32_t strideU = 0;
  const uint8_t* v = nullptr;
  int32_t strideV = 0;
};

class AudioSink {
 public:
  virtual ~AudioSink() = default;
  // Interleaved signed 16-bit samples (bits is 16), frames per channel.
  virtual void onAudioData(const int16_t* pcm, int32_t bits, int32_t sampleRate, size_t channels, size_t frames) = 0;
};

class VideoSink {
 public:
  virtual ~VideoSink() = default;
  virtual void onFrame(const I420Frame& frame) = 0;
};

// Pictures pushed here are copied; the caller may free its planes on return.
class VideoSource {
 public:
  virtual ~VideoSource() = default;
  [[nodiscard]] virtual bool pushFrame(const I420Frame& frame) = 0;
};

// Blocks of 16-bit PCM; a change of rate or channel count is followed.
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  virtual void captureFrame(const int16_t* pcm, int32_t bits, int32_t sampleRate, size_t channels, size_t frames) = 0;
};

// A local track (from a source) or a remote one (from the peer). Sinks are held
// weakly and only on remote tracks of their kind.
class MediaTrack {
 public:
  virtual ~MediaTrack() = default;
  virtual std::string kind() const = 0;  // "audio" or "video"
  virtual std::string id() const = 0;
  // A disabled track delivers nothing: a remote one to its sinks, a local one to its
  // sender. Tracks start enabled.
  virtual bool enabled() const = 0;
  virtual void setEnabled(bool enabled) = 0;
  virtual void addAudioSink(std::weak_ptr<AudioSink> sink) = 0;
  virtual void removeAudioSink(const AudioSink* sink) = 0;
  virtual void addVideoSink(std::weak_ptr<VideoSink> sink) = 0;
  virtual void removeVideoSink(const VideoSink* sink) = 0;
};

class PeerObserver {
 public:
  virtual ~PeerObserver() = default;
  virtual void onConnectionState(PeerConnectionState state) = 0;
  virtual void onIceConnectionState(IceConnectionState state) = 0;
  virtual void onIceCandidate(const IceCandidate& candidate) = 0;
  // A track the peer sends arrived; its media flows from now on.
  virtual void onTrack(std::shared_ptr<MediaTrack> track) = 0;
  virtual void onTrackRemoved(std::shared_ptr<MediaTrack> track) = 0;
};

struct OfferOptions {
  bool receiveAudio = true;
  bool receiveVideo = true;
};

struct PeerStats {
  uint64_t videoFramesSent = 0;
  uint64_t audioBlocksSent = 0;
  uint64_t videoFramesDecoded = 0;
  uint64_t audioBlocksDecoded = 0;
};

// One codec a receiver can decode, named as the W3C capabilities name it.
struct RtpCodecCapability {
  std::string mimeType;  // "video/VP8", "audio/opus"
  int32_t clockRate = 0;
  int32_t channels = 0;  // sound only
};

// One report of a statistics read, with the W3C identifiers: "type" ("inbound-rtp",
// "codec", ...) and values in camel case ("packetsReceived", "jitter" in seconds).
// Inbound video reports also carry the decode branch's "framesReceived",
// "framesDecoded", "keyFramesDecoded" and "framesDropped".
using StatsValue = std::variant<bool, int64_t, double, std::string>;
struct StatsReport {
  std::string id;
  std::string type;
  std::map<std::string, StatsValue> values;
};

// What carries one local track to the peer. Replacing the track needs no
// renegotiation; the sender of a removed track refuses.
class RtpSender {
 public:
  virtual ~RtpSender() = default;
  virtual std::shared_ptr<MediaTrack> track() const = 0;
  // A local sound track of this layer, or none (nothing is sent until the next
  // replacement). Pictures keep their track. False when refused.
  [[nodiscard]] virtual bool replaceTrack(std::shared_ptr<MediaTrack> track) = 0;
};

class RtpTransceiver {
 public:
  virtual ~RtpTransceiver() = default;
  // The kind of its receiver's track.
  virtual MediaKind kind() const = 0;
  virtual std::string mid() const = 0;
  // The codecs its next description may use, in order of preference; each must be a
  // receiver capability of its kind. False when refused.
  [[nodiscard]] virtual bool setCodecPreferences(const std::vector<RtpCodecCapability>& codecs) = 0;
};

using SdpCallback = std::function<void(const std::string& sdp, const std::string& type)>;
using StatsCallback = std::function<void(const std::vector<StatsReport>& reports)>;
using DoneCallback = std::function<void()>;
// The library's message; empty when it gave none.
using FailureCallback = std::function<void(const std::string& message)>;

class PeerConnection {
 public:
  virtual ~PeerConnection() = default;
  // Sends the track's media on a transceiver of its own (after a negotiation: a new
  // m-line for the next offer), in the streams named. Null when refused.
  [[nodiscard]] virtual std::shared_ptr<RtpSender> addTrack(std::shared_ptr<MediaTrack> track,
                                                            const std::vector<std::string>& streamIds) = 0;
  // Stops the sender's media; its transceiver receives only from the next description.
  [[nodiscard]] virtual bool removeTrack(const std::shared_ptr<RtpSender>& sender) = 0;
  // In m-line order, those a remote description made included.
  virtual std::vector<std::shared_ptr<RtpTransceiver>> transceivers() = 0;
  // A transceiver without a local track, taking only the codecs named ("VP8", "OPUS").
  [[nodiscard]] virtual bool addTransceiver(MediaKind kind, Direction direction,
                                            const std::vector<std::string>& codecs) = 0;
  virtual void registerObserver(std::weak_ptr<PeerObserver> observer) = 0;
  virtual void deregisterObserver() = 0;
  virtual void createOffer(const OfferOptions& options, SdpCallback onSuccess, FailureCallback onFailure) = 0;
  virtual void createAnswer(SdpCallback onSuccess, FailureCallback onFailure) = 0;
  virtual void setLocalDescription(const std::string& sdp, const std::string& type, DoneCallback onSuccess,
                                   FailureCallback onFailure) = 0;
  virtual void setRemoteDescription(const std::string& sdp, const std::string& type, DoneCallback onSuccess,
                                    FailureCallback onFailure) = 0;
  // The candidate goes to the m-line of sdpMLineIndex. False when it cannot be taken.
  [[nodiscard]] virtual bool addIceCandidate(const std::string& sdpMid, int32_t sdpMLineIndex,
                                             const std::string& candidate) = 0;
  virtual PeerStats stats() const = 0;
  // The W3C statistics reports; the callback runs on one of the library's threads.
  virtual void getStats(StatsCallback onStats, FailureCallback onFailure) = 0;
  virtual PeerConnectionState connectionState() const = 0;
  virtual IceConnectionState iceConnectionState() const = 0;
  // Ends the connection and its media; no callback follows. Idempotent.
  virtual void close() = 0;
};

struct PeerConfig {
  // Extra local addresses ICE gathers host candidates on (loopback in tests).
  std::vector<std::string> localAddresses;
  uint32_t audioBandwidthKbps = 128;
  uint32_t videoBandwidthKbps = 1000;
  uint32_t videoFramesPerSecond = 30;
};

class PeerFactory {
 public:
  virtual ~PeerFactory() = default;
  virtual std::shared_ptr<PeerConnection> createPeerConnection(const PeerConfig& config) = 0;
  virtual std::shared_ptr<VideoSource> createVideoSource(const std::string& label) = 0;
  virtual std::shared_ptr<MediaTrack> createVideoTrack(std::shared_ptr<VideoSource> source,
                                                       const std::string& trackId) = 0;
  virtual std::shared_ptr<AudioSource> createAudioSource(const std::string& label) = 0;
  virtual std::shared_ptr<MediaTrack> createAudioTrack(std::shared_ptr<AudioSource> source,
                                                       const std::string& trackId) = 0;
  // The codecs received tracks of `kind` decode: VP8 and Opus when their decoders are
  // present.
  virtual std::vector<RtpCodecCapability> receiverCapabilities(MediaKind kind) = 0;
};

// The factory over the media framework, started once per process; null when the
// framework or one of the elements it needs is missing.
std::shared_ptr<PeerFactory> makePeerFactory();

}  // namespace rtc
