// What a V2 human or area detection sets off on the camera itself: its alarm sound, the
// sound's volume in three steps and the alarm flash light. The values live in the device
// model's V2 human and area rules; a change shows at once, is sent, and goes back with
// "操作失败，请稍后再试" when the camera refuses. Changes are serialised by the owner's
// busy flag: one that comes while another is saving is dropped.
#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>

#include "core/rx.h"

namespace model {
class DeviceModel;
}

namespace pages::v2_alarm {

enum class Kind { human, area };

// The read rules: no device, no rule or no value read off, volume 1; the volume is kept
// in 0..2.
bool isSoundEnabled(const model::DeviceModel* device, Kind kind);
bool isLightEnabled(const model::DeviceModel* device, Kind kind);
int volume(const model::DeviceModel* device, Kind kind);

// "低", "中", "高" for 0, 1, 2 (the level clamped), translated.
QString sensitivityText(int level);

QCoro::Task<void> setSoundEnabled(std::shared_ptr<model::DeviceModel> device, Kind kind, bool on,
                                  core::Rx<bool>& saving);
QCoro::Task<void> setLightEnabled(std::shared_ptr<model::DeviceModel> device, Kind kind, bool on,
                                  core::Rx<bool>& saving);
QCoro::Task<void> setVolume(std::shared_ptr<model::DeviceModel> device, Kind kind, int level, core::Rx<bool>& saving);

}  // namespace pages::v2_alarm
