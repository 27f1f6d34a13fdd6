/*
 * Shows a microphone and a speaker slider and saves a volume when its handle is let go. refresh
 * sets ranges, values and enabled state from one of two sources: the device model for a camera,
 * the temporary volumes in the cell state for an NVR. The listeners lead back to it, and the
 * release handlers choose between the same two paths when saving.
 */
#include "pages/app_device_setting/widgets/volume/volume.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "core/coro.h"
#include "logging/kq_log.h"
#include "model/view_model/device_model.h"
#include "translations/tr.h"

namespace pages {
namespace {

// The microphone slider of a camera stops at the five marks of 0..31.
constexpr int kMicMarks[] = {0, 6, 12, 18, 24, 31};

int nearestMicMark(int position) {
  int best = kMicMarks[0];
  // The strict comparison keeps the lower mark on a tie: 3 lies as far from 0 as from 6 and gives
  // 0, while 28 gives 31.
  for (int mark : kMicMarks)
    if (std::abs(mark - position) < std::abs(best - position)) best = mark;
  return best;
}

QWidget* labelled(const char* key, QSlider* slider) {
  // The box has no parent until the caller adds it to a layout. Returning it lets the caller hide
  // the label and the slider together.
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new QLabel(shell::trKey(key)));
  slider->setFixedWidth(210);
  row->addWidget(slider);
  row->addStretch(1);
  return box;
}

}  // namespace

Volume::Volume(VolumeLogic& logic, QWidget* parent)
    : SettingCellView(logic.state(), "Volume", parent), logic_(logic) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(app_device_setting::cellTitle("设备音量"));
  auto* row = new QHBoxLayout;
  mic_ = new QSlider(Qt::Horizontal);
  mic_->setObjectName(QStringLiteral("micSlider"));
  speaker_ = new QSlider(Qt::Horizontal);
  speaker_->setObjectName(QStringLiteral("speakerSlider"));
  row->addWidget(labelled("麦克风", mic_));
  speakerBox_ = labelled("喇叭", speaker_);
  row->addWidget(speakerBox_);
  row->addStretch(1);
  column->addLayout(row);
  // sliderReleased comes once at the end of a drag, so a drag causes one save and not one per
  // step.
  connect(mic_, &QSlider::sliderReleased, this, &Volume::releaseMic);
  connect(speaker_, &QSlider::sliderReleased, this, &Volume::releaseSpeaker);
  for (auto* flag : {&logic_.isMicAdjusting, &logic_.isSpeakerAdjusting, &logic_.nvrVolumeRead})
    flag->listen(this, [this](const auto&) { refresh(); });
  logic_.volumeValueMax.listen(this, [this](const auto&) { refresh(); });
  state_.isNvr.listen(this, [this](const auto&) { refresh(); });
  state_.tempInVolume.listen(this, [this](const auto&) { refresh(); });
  state_.tempOutVolume.listen(this, [this](const auto&) { refresh(); });
  follow();
}

void Volume::watchDevice(model::DeviceModel& device, std::vector<core::Subscription>& into) {
  watch(device.inVolume, into);
  watch(device.outVolume, into);
  watch(device.haveHorn, into);
}

void Volume::refresh() {
  // An update during a drag would pull the handle away from the user, so it is left out; the
  // values are taken up by the next refresh.
  if (mic_->isSliderDown() || speaker_->isSliderDown()) return;
  auto device = state_.device();
  const bool nvr = state_.isNvr.value();
  // Keeps the changes made here from going out as slider signals.
  const QSignalBlocker micBlock(mic_);
  const QSignalBlocker speakerBlock(speaker_);
  // The ranges come before the values, because a slider clamps a value to its current range: an
  // NVR volume set under a camera's smaller range would be cut.
  mic_->setRange(0, nvr ? VolumeLogic::kNvrMax : VolumeLogic::kMicMax);
  mic_->setPageStep(nvr ? 20 : 6);
  speaker_->setRange(0, nvr ? VolumeLogic::kNvrMax : logic_.volumeValueMax.value());
  if (nvr) {
    mic_->setValue(state_.tempInVolume.value());
    speaker_->setValue(state_.tempOutVolume.value());
  } else {
    // An unset volume, or no device, shows as 0.
    mic_->setValue(device ? int(device->inVolume.value().value_or(0)) : 0);
    speaker_->setValue(device ? int(device->outVolume.value().value_or(0)) : 0);
  }
  // Until the NVR's volumes have been read, both sliders stay disabled, so no save can start from
  // values that are not its own.
  const bool nvrUnread = nvr && !logic_.nvrVolumeRead.value();
  mic_->setEnabled(!logic_.isMicAdjusting.value() && !nvrUnread);
  speaker_->setEnabled(!logic_.isSpeakerAdjusting.value() && !nvrUnread);
  // A camera without a horn, or no device at all, hides the speaker; an NVR shows it regardless.
  speakerBox_->setVisible(nvr || (device && device->haveHorn.value()));
}

void Volume::releaseMic() {
  int value = mic_->value();
  if (!state_.isNvr.value()) {
    // Only a camera's microphone snaps: 20 moves to 18 on screen too, so the slider shows what is
    // sent. An NVR keeps the exact position.
    value = nearestMicMark(value);
    const QSignalBlocker block(mic_);
    mic_->setValue(value);
  }
  KQLog::debug("麦克风音量保存: " + std::to_string(value));
  if (state_.isNvr.value()) {
    // setNvrVolume takes no argument, so the new value has to be in the state before it starts.
    state_.tempInVolume.set(value);
    core::launch(logic_.setNvrVolume(), "NVR volume save");
  } else {
    core::launch(logic_.saveMicVolume(value), "microphone volume save");
  }
}

// Works as releaseMic does, but sends the position as it is, without marks.
void Volume::releaseSpeaker() {
  const int value = speaker_->value();
  KQLog::debug("喇叭音量保存: " + std::to_string(value));
  if (state_.isNvr.value()) {
    state_.tempOutVolume.set(value);
    core::launch(logic_.setNvrVolume(), "NVR volume save");
  } else {
    core::launch(logic_.saveSpeakerVolume(value), "speaker volume save");
  }
}

}  // namespace pages
