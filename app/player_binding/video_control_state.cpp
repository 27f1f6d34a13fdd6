#include "player_binding/video_control_state.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace player_binding {
namespace {

uint64_t nextScrubBarKey() {
  static std::atomic<uint64_t> next{1};
  return next++;
}

}  // namespace

VideoControlState::VideoControlState() : speedScrubBarKey(nextScrubBarKey()) {}

bool VideoControlState::shouldShowControls() const {
  if (!isPlaying.value()) return true;
  if (isHovering.value()) return true;
  if (isListening.value()) return true;
  if (isTalking.value() == true) return true;
  if (isDeviceTalkOnly.value()) return true;
  if (isOpeningTalk.value()) return true;
  if (isRecording.value()) return true;
  if (!playSpeed.value()) return false;
  return *playSpeed.value() != 1.0;
}

void VideoControlState::setHovering(bool hovering) {
  hoverDebounceTimer_.cancel();
  if (hovering) {
    isHovering.set(true);
    return;
  }
  hoverDebounceTimer_ = core::Clock::instance().singleShot(kHoverEndDelay, this, [this] { isHovering.set(false); });
}

QPointF VideoControlState::clampDisplayOffset(QPointF offset, QSizeF cellSize, double scale) {
  const double limitX = std::max(0.0, cellSize.width() * (scale - 1) / 2);
  const double limitY = std::max(0.0, cellSize.height() * (scale - 1) / 2);
  return QPointF(std::clamp(offset.x(), -limitX, limitX), std::clamp(offset.y(), -limitY, limitY));
}

void VideoControlState::startDisplayPan(QPointF globalPosition) {
  if (!isDisplayZoomed()) return;
  isDisplayPanning.set(true);
  displayPanLastGlobalPosition_ = globalPosition;
}

bool VideoControlState::updateDisplayPan(QPointF globalPosition, QSizeF cellSize) {
  if (!isDisplayPanning.value() || !isDisplayZoomed()) return false;
  if (!displayPanLastGlobalPosition_) {
    displayPanLastGlobalPosition_ = globalPosition;
    return false;
  }
  const QPointF delta = globalPosition - *displayPanLastGlobalPosition_;
  displayPanLastGlobalPosition_ = globalPosition;
  if (delta.isNull()) return false;
  const QPointF next = clampDisplayOffset(displayOffset.value() + delta, cellSize, displayScale.value());
  if (next == displayOffset.value()) return false;
  displayOffset.set(next);
  return true;
}

void VideoControlState::endDisplayPan() {
  isDisplayPanning.set(false);
  displayPanLastGlobalPosition_.reset();
}

bool VideoControlState::applyDisplayWheelZoom(QPointF focalPoint, QSizeF cellSize, double factor) {
  const double old = displayScale.value();
  const double next = std::clamp(old * factor, kMinScale, kMaxScale);
  if (std::abs(next - old) < kScaleStep) return false;
  if (next <= kZoomedAbove) return resetDisplayTransform();
  const QPointF p = focalPoint - QPointF(cellSize.width() / 2, cellSize.height() / 2);
  const QPointF q = p - displayOffset.value();
  const QPointF candidate = p - q * (next / old);
  displayScale.set(next);
  displayOffset.set(clampDisplayOffset(candidate, cellSize, next));
  return true;
}

bool VideoControlState::resetDisplayTransform() {
  const bool changed = isDisplayZoomed() || !displayOffset.value().isNull() || isDisplayPanning.value();
  displayScale.set(1.0);
  displayOffset.set(QPointF(0, 0));
  isDisplayPanning.set(false);
  displayPanLastGlobalPosition_.reset();
  return changed;
}

void VideoControlState::startSpeedScrubbing(std::vector<double> options) {
  scrubBaseSpeed = playSpeed.value().value_or(1.0);
  scrubOptions = std::move(options);
  const double current = tempSpeed.value().value_or(*scrubBaseSpeed);
  auto found = std::find(scrubOptions.begin(), scrubOptions.end(), current);
  scrubIndex.set(found == scrubOptions.end() ? 0 : static_cast<int>(found - scrubOptions.begin()));
  isSpeedScrubbing.set(true);
  tempSpeed.set(scrubOptions.empty() ? std::nullopt
                                     : std::optional<double>(scrubOptions[static_cast<size_t>(scrubIndex.value())]));
}

std::optional<double> VideoControlState::finishSpeedScrubbing(std::optional<double> restoreSpeed) {
  const bool wasScrubbing = isSpeedScrubbing.value();
  std::optional<double> restore = restoreSpeed;
  if (!restore && wasScrubbing) restore = scrubBaseSpeed ? scrubBaseSpeed : playSpeed.value().value_or(1.0);
  isSpeedScrubbing.set(false);
  tempSpeed.set(std::nullopt);
  scrubBaseSpeed.reset();
  scrubOptions.clear();
  if (restore) playSpeed.set(restore);
  return wasScrubbing ? restore : std::nullopt;
}

}  // namespace player_binding
