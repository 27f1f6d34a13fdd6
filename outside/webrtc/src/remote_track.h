// A track the peer sends: a decoding branch from one of webrtcbin's source pads to
// an application sink, whose samples go to the track's sinks (sound as 16-bit mono
// PCM at 48 kHz, pictures as I420). The picture branch counts its frames, which the
// library's statistics lack.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gst_common.h"
#include "rtc/peer.h"

namespace rtc::detail {

class RemoteTrack final : public MediaTrack, public std::enable_shared_from_this<RemoteTrack> {
 public:
  // Builds the branch inside `pipeline` and links `pad` to it; null for a pad of
  // another codec or when an element is missing (the pad is then left unlinked).
  static std::shared_ptr<RemoteTrack> attach(GstElement* pipeline, GstPad* pad);
  ~RemoteTrack() override;

  std::string kind() const override { return video_ ? "video" : "audio"; }
  std::string id() const override { return id_; }
  bool enabled() const override { return enabled_; }
  void setEnabled(bool enabled) override { enabled_ = enabled; }
  void addAudioSink(std::weak_ptr<AudioSink> sink) override;
  void removeAudioSink(const AudioSink* sink) override;
  void addVideoSink(std::weak_ptr<VideoSink> sink) override;
  void removeVideoSink(const VideoSink* sink) override;
  uint64_t decoded() const { return decoded_.load(); }
  // Pictures of the branch: whole frames out of the depayloader (key frames among
  // them) and frames out of the decoder.
  struct FrameCounts {
    uint64_t received = 0;
    uint64_t keyReceived = 0;
    uint64_t decoded = 0;
  };
  FrameCounts frameCounts() const { return {framesReceived_.load(), keyFramesReceived_.load(), framesDecoded_.load()}; }

 private:
  RemoteTrack(bool video, std::string id) : video_(video), id_(std::move(id)) {}
  static GstFlowReturn onSample(GstElement* appsink, gpointer self);
  void countAt(GstElement* depayloader, GstElement* decoder);
  void deliver(GstSample* sample);

  bool video_;
  std::string id_;
  std::mutex mutex_;
  std::vector<std::weak_ptr<AudioSink>> audioSinks_;
  std::vector<std::weak_ptr<VideoSink>> videoSinks_;
  std::atomic<uint64_t> decoded_{0};
  std::atomic<bool> enabled_{true};
  std::atomic<uint64_t> framesReceived_{0};
  std::atomic<uint64_t> keyFramesReceived_{0};
  std::atomic<uint64_t> framesDecoded_{0};
};

}  // namespace rtc::detail
