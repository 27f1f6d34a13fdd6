#include "test_viewer.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <thread>
#include <utility>

namespace rtc_test {

namespace {
constexpr size_t kMaxSound = 48000 * 4;
}

std::shared_ptr<TestViewer> TestViewer::create(rtc::PeerFactory& factory, bool sendsAudio) {
  std::shared_ptr<TestViewer> viewer(new TestViewer());
  rtc::PeerConfig config;
  config.localAddresses = {"127.0.0.1"};
  viewer->peer_ = factory.createPeerConnection(config);
  if (viewer->peer_ == nullptr) return nullptr;
  viewer->peer_->registerObserver(viewer);
  if (!viewer->peer_->addTransceiver(rtc::MediaKind::video, rtc::Direction::recvOnly, {"VP8"})) return nullptr;
  if (sendsAudio) {
    viewer->microphone_ = factory.createAudioSource("viewer-microphone");
    auto track = factory.createAudioTrack(viewer->microphone_, "viewer-microphone-track");
    if (track == nullptr || !viewer->peer_->addTrack(track, {"viewer"})) return nullptr;
  }
  return viewer;
}

TestViewer::~TestViewer() { close(); }

bool TestViewer::addMicrophone(rtc::PeerFactory& factory) {
  if (microphone_ != nullptr) return false;
  auto source = factory.createAudioSource("viewer-microphone");
  auto track = factory.createAudioTrack(source, "viewer-microphone-track");
  if (track == nullptr || !peer_->addTrack(track, {"viewer"})) return false;
  microphone_ = std::move(source);
  return true;
}

void TestViewer::close() {
  if (peer_) peer_->close();
}

template <class Predicate>
bool TestViewer::waitFor(std::chrono::milliseconds timeout, Predicate predicate) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, predicate);
}

bool TestViewer::describe(bool local, const std::string& sdp, const std::string& type,
                          std::chrono::milliseconds timeout) {
  auto done = std::make_shared<std::optional<bool>>();
  auto weak = weak_from_this();
  const auto finish = [weak, done](bool ok) {
    if (const auto self = weak.lock()) {
      std::lock_guard<std::mutex> lock(self->mutex_);
      *done = ok;
      self->changed_.notify_all();
    }
  };
  const auto onDone = [finish] { finish(true); };
  const auto onFail = [finish](const std::string&) { finish(false); };
  if (local) {
    peer_->setLocalDescription(sdp, type, onDone, onFail);
  } else {
    peer_->setRemoteDescription(sdp, type, onDone, onFail);
  }
  return waitFor(timeout, [&] { return done->has_value(); }) && **done;
}

std::optional<std::string> TestViewer::make(bool offer, std::chrono::milliseconds timeout) {
  auto result = std::make_shared<std::optional<std::string>>();
  auto weak = weak_from_this();
  const auto onSdp = [weak, result](const std::string& sdp, const std::string&) {
    if (const auto self = weak.lock()) {
      std::lock_guard<std::mutex> lock(self->mutex_);
      *result = sdp;
      self->changed_.notify_all();
    }
  };
  const auto onFail = [weak, result](const std::string&) {
    if (const auto self = weak.lock()) {
      std::lock_guard<std::mutex> lock(self->mutex_);
      *result = std::string();
      self->changed_.notify_all();
    }
  };
  if (offer) {
    peer_->createOffer({true, true}, onSdp, onFail);
  } else {
    peer_->createAnswer(onSdp, onFail);
  }
  if (!waitFor(timeout, [&] { return result->has_value(); }) || (*result)->empty()) return std::nullopt;
  const std::string sdp = **result;
  if (!describe(true, sdp, offer ? "offer" : "answer", timeout)) return std::nullopt;
  return sdp;
}

std::optional<std::string> TestViewer::answer(const std::string& offer, std::chrono::milliseconds timeout) {
  if (!describe(false, offer, "offer", timeout)) return std::nullopt;
  return make(false, timeout);
}

bool TestViewer::applyAnswer(const std::string& answer, std::chrono::milliseconds timeout) {
  return describe(false, answer, "answer", timeout);
}

std::optional<std::string> TestViewer::offer(std::chrono::milliseconds timeout) { return make(true, timeout); }

bool TestViewer::addCandidate(const rtc::IceCandidate& candidate) {
  return peer_->addIceCandidate(candidate.sdpMid, candidate.sdpMLineIndex, candidate.candidate);
}

std::vector<rtc::IceCandidate> TestViewer::takeCandidates() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(candidates_, {});
}

bool TestViewer::waitConnected(std::chrono::milliseconds timeout) {
  return waitFor(timeout, [this] { return connected_; });
}

bool TestViewer::waitFrames(uint64_t count, std::chrono::milliseconds timeout) {
  return waitFor(timeout, [this, count] { return frames_ >= count; });
}

bool TestViewer::waitAudioSamples(uint64_t count, std::chrono::milliseconds timeout) {
  return waitFor(timeout, [this, count] { return sound_.size() >= count; });
}

uint64_t TestViewer::frames() {
  std::lock_guard<std::mutex> lock(mutex_);
  return frames_;
}

DecodedPicture TestViewer::lastPicture() {
  std::lock_guard<std::mutex> lock(mutex_);
  return last_;
}

double toneLevel(const std::vector<int16_t>& sound, double hz, double rate) {
  if (sound.empty()) return 0;
  const double w = 2 * std::numbers::pi * hz / rate;
  double s1 = 0;
  double s2 = 0;
  for (const int16_t sample : sound) {
    const double s = sample / 32768.0 + 2 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
  return 2 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(sound.size());
}

double TestViewer::toneLevel(double hz) {
  std::vector<int16_t> sound;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    sound = sound_;
  }
  return rtc_test::toneLevel(sound, hz, 48000);
}

void TestViewer::sendTone(double hz, std::chrono::milliseconds ms) {
  if (microphone_ == nullptr) return;
  std::vector<int16_t> block(480);
  for (int64_t b = 0; b < ms.count() / 10; ++b) {
    for (auto& sample : block) {
      sample = static_cast<int16_t>(12000 *
                                    std::sin(2 * std::numbers::pi * hz * static_cast<double>(toneSample_++) / 48000));
    }
    microphone_->captureFrame(block.data(), 16, 48000, 1, block.size());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void TestViewer::onConnectionState(rtc::PeerConnectionState state) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (state == rtc::PeerConnectionState::connected) connected_ = true;
  changed_.notify_all();
}

void TestViewer::onIceCandidate(const rtc::IceCandidate& candidate) {
  std::lock_guard<std::mutex> lock(mutex_);
  candidates_.push_back(candidate);
  changed_.notify_all();
}

void TestViewer::onTrack(std::shared_ptr<rtc::MediaTrack> track) {
  if (track->kind() == "video") {
    track->addVideoSink(std::static_pointer_cast<rtc::VideoSink>(shared_from_this()));
  } else {
    track->addAudioSink(std::static_pointer_cast<rtc::AudioSink>(shared_from_this()));
  }
  std::lock_guard<std::mutex> lock(mutex_);
  tracks_.push_back(std::move(track));
}

void TestViewer::onFrame(const rtc::I420Frame& frame) {
  DecodedPicture picture{frame.width, frame.height, {}};
  picture.luma.resize(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height));
  for (int32_t row = 0; row < frame.height; ++row) {
    std::memcpy(picture.luma.data() + static_cast<size_t>(row) * static_cast<size_t>(frame.width),
                frame.y + static_cast<ptrdiff_t>(row) * frame.strideY, static_cast<size_t>(frame.width));
  }
  std::lock_guard<std::mutex> lock(mutex_);
  ++frames_;
  last_ = std::move(picture);
  changed_.notify_all();
}

void TestViewer::onAudioData(const int16_t* pcm, int32_t, int32_t, size_t, size_t frames) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (sound_.size() + frames > kMaxSound)
    sound_.erase(sound_.begin(), sound_.begin() + static_cast<ptrdiff_t>(std::min(sound_.size(), frames)));
  sound_.insert(sound_.end(), pcm, pcm + frames);
  changed_.notify_all();
}

}  // namespace rtc_test
