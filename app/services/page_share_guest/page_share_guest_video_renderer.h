// The one surface of the receiver's media: the pictures of its source stream's video
// track as QImages (RGB, as sent: not mirrored), announced by `frameReady` on the UI
// thread, and the stream's sound played on an audio output at a volume. The page
// shows `frame()`.
#pragma once

#include <QImage>
#include <QObject>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "rtc/audio_devices.h"
#include "rtc/peer.h"
#include "services/page_share_guest/page_share_guest_media_stream.h"

namespace services {

// RGB of one I420 picture (BT.601, limited range); a null image for a malformed one.
QImage pageShareImageOfI420(const rtc::I420Frame& frame);

class PageShareGuestVideoRenderer final : public QObject {
  Q_OBJECT

 public:
  explicit PageShareGuestVideoRenderer(std::shared_ptr<rtc::AudioDevices> devices, QObject* parent = nullptr);
  ~PageShareGuestVideoRenderer() override;

  void initialize();
  bool initialized() const { return initialized_; }
  // Binds the stream's video track to the pictures and its audio tracks to the output
  // (again when the stream gained tracks); none unbinds.
  void setSourceStream(std::shared_ptr<PageShareGuestMediaStream> stream);
  const std::shared_ptr<PageShareGuestMediaStream>& sourceStream() const { return source_; }
  void setVolume(double volume);
  double volume() const { return volume_; }
  // Plays the sound on that output from now on; false when it cannot be opened.
  [[nodiscard]] bool selectAudioOutput(const std::string& deviceId);
  // Unbinds and releases the output; initialize() may follow.
  void dispose();

  QImage frame() const { return frame_; }
  // Pictures handed to the UI thread.
  uint64_t framesRendered() const { return framesRendered_; }
  // Pictures that came from the decoder, and those a newer one replaced before the UI
  // thread took them.
  uint64_t framesArrived() const;
  uint64_t framesSkipped() const;

 signals:
  void frameReady();

 private:
  class FrameSink;
  void bind();
  void unbind();
  void takeFrame();

  std::shared_ptr<rtc::AudioDevices> devices_;
  std::shared_ptr<FrameSink> sink_;
  std::shared_ptr<rtc::AudioOutput> output_;
  std::shared_ptr<PageShareGuestMediaStream> source_;
  std::vector<std::shared_ptr<rtc::MediaTrack>> bound_;
  bool initialized_ = false;
  double volume_ = 1.0;
  QImage frame_;
  uint64_t framesRendered_ = 0;
};

}  // namespace services
