// Application-fed sources and their local tracks: each source owns a bin that ends
// in RTP packets of its codec (VP8 for pictures, Opus for sound) on a ghost pad
// "src", which a peer connection links to one of its send transceivers.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "gst_common.h"
#include "pcm_pipeline.h"
#include "rtc/peer.h"

namespace rtc::detail {

struct EncoderSettings {
  uint32_t bitrateKbps = 0;
  uint32_t framesPerSecond = 30;
};

class LocalSource {
 public:
  virtual ~LocalSource();
  LocalSource(const LocalSource&) = delete;
  LocalSource& operator=(const LocalSource&) = delete;
  MediaKind kind() const { return kind_; }
  GstElement* bin() const { return bin_; }
  const char* codec() const { return kind_ == MediaKind::video ? "VP8" : "OPUS"; }
  // The RTP SSRC its payloader writes; the offer names it, so that a bundled receiver
  // tells the streams apart from their first packet.
  uint32_t ssrc() const { return ssrc_; }
  // Encoder settings of the connection it is added to; then it may be added once.
  [[nodiscard]] bool claim(const EncoderSettings& settings);
  // Its bin runs in a connection's pipeline: sound is encoded only from then on (a
  // push while the bin changes state could stall the connection's whole transport).
  void setAttached(bool attached) { attached_ = attached; }
  bool attached() const { return attached_; }

 protected:
  LocalSource(MediaKind kind, GstElement* bin, GstElement* appsrc, GstElement* encoder, GstElement* payloader);
  virtual void applySettings(const EncoderSettings& settings) = 0;
  GstElement* appsrc_;  // owned by bin_
  GstElement* encoder_;
  std::atomic<uint64_t> pushed_{0};

 private:
  MediaKind kind_;
  GstElement* bin_;  // owned
  uint32_t ssrc_;
  std::atomic<bool> claimed_{false};
  std::atomic<bool> attached_{false};

 public:
  uint64_t pushed() const { return pushed_.load(); }
};

class GstVideoSource final : public VideoSource, public LocalSource {
 public:
  static std::shared_ptr<GstVideoSource> create(const std::string& label);
  bool pushFrame(const I420Frame& frame) override;

 private:
  GstVideoSource(GstElement* bin, GstElement* appsrc, GstElement* encoder, GstElement* payloader);
  void applySettings(const EncoderSettings& settings) override;
  std::mutex mutex_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  uint32_t framesPerSecond_ = 30;
};

class GstAudioSource final : public AudioSource, public LocalSource {
 public:
  static std::shared_ptr<GstAudioSource> create(const std::string& label);
  // Captured sound goes where the source is routed: its own bin at first.
  void captureFrame(const int16_t* pcm, int32_t bits, int32_t sampleRate, size_t channels, size_t frames) override;
  // Where captured sound goes from now on: another source's bin (a sender whose track
  // was replaced), this source's own bin (`wire` is this source), or nowhere (null).
  void routeTo(const std::shared_ptr<GstAudioSource>& wire);
  void setEnabled(bool enabled) { enabled_ = enabled; }

 private:
  GstAudioSource(GstElement* bin, GstElement* appsrc, GstElement* encoder, GstElement* payloader);
  void applySettings(const EncoderSettings& settings) override;
  // Encodes into this source's bin.
  void encode(const int16_t* pcm, int32_t sampleRate, size_t channels, size_t frames);
  PcmFeed feed_;
  std::mutex mutex_;
  enum class Route { own, other, none };
  Route route_ = Route::own;
  std::weak_ptr<GstAudioSource> other_;
  std::atomic<bool> enabled_{true};
};

// A track over a local source; it takes no sinks.
class LocalTrack final : public MediaTrack {
 public:
  LocalTrack(std::shared_ptr<LocalSource> source, std::string id) : source_(std::move(source)), id_(std::move(id)) {}
  std::string kind() const override { return source_->kind() == MediaKind::video ? "video" : "audio"; }
  std::string id() const override { return id_; }
  bool enabled() const override { return enabled_; }
  // Sound of a disabled track is not sent; pictures are sent as pushed.
  void setEnabled(bool enabled) override;
  void addAudioSink(std::weak_ptr<AudioSink>) override {}
  void removeAudioSink(const AudioSink*) override {}
  void addVideoSink(std::weak_ptr<VideoSink>) override {}
  void removeVideoSink(const VideoSink*) override {}
  const std::shared_ptr<LocalSource>& source() const { return source_; }

 private:
  std::shared_ptr<LocalSource> source_;
  std::string id_;
  std::atomic<bool> enabled_{true};
};

}  // namespace rtc::detail
