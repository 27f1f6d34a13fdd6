/*
 * Edits a working copy of one keyboard profile and tracks which direction, if any, waits for a
 * key. A capture starts in beginCapture() and ends with an accepted key, a change of scope, a
 * restore or a successful save.
 */
#include "pages/app_video_preview/views/ptz/ptz_key_dialog_model.h"

#include "logging/kq_log.h"

namespace pages {

// Relies on the declaration order of the members: scope_ needs settings_ and deviceId_, and
// loadProfile() needs all three.
PtzKeyDialogModel::PtzKeyDialogModel(PtzKeyboardSettings settings, std::string deviceId)
    : settings_(settings),
      deviceId_(std::move(deviceId)),
      scope_(settings_.hasDeviceProfile(deviceId_) ? PtzKeyboardConfigScope::device : PtzKeyboardConfigScope::global),
      profile_(loadProfile()) {}

PtzKeyboardProfile PtzKeyDialogModel::loadProfile() const {
  if (scope_ == PtzKeyboardConfigScope::global) return settings_.globalProfile();
  // A device without a profile of its own starts from what resolve() gives for it.
  return settings_.deviceProfile(deviceId_).value_or(settings_.resolve(deviceId_));
}

void PtzKeyDialogModel::setEnabled(bool enabled) { profile_ = profile_.copyWith(std::nullopt, enabled); }

void PtzKeyDialogModel::beginCapture(PtzKeyboardAction action) {
  capturing_ = action;
  error_ = false;
}

bool PtzKeyDialogModel::handleBindingKey(const PtzKeyInput& key) {
  if (!capturing_) return false;
  if (key.kind != PtzKeyEventKind::down) return true;
  if (!key.keyId || !PtzKeyboardSettings::isSupportedKeyId(*key.keyId)) {
    error_ = true;
    return true;
  }
  // The key is tried on a copy. If up already uses W and W is pressed for down, the profile stays
  // as it was and the capture goes on, so another key can be pressed at once.
  const PtzKeyboardProfile candidate = profile_.copyWith(*capturing_, std::nullopt, *key.keyId);
  if (candidate.hasDuplicateKeys()) {
    error_ = true;
    return true;
  }
  profile_ = candidate;
  capturing_.reset();
  error_ = false;
  return true;
}

void PtzKeyDialogModel::chooseScope(PtzKeyboardConfigScope scope) {
  scope_ = scope;
  profile_ = loadProfile();
  capturing_.reset();
  error_ = false;
}

void PtzKeyDialogModel::restoreDefaults() {
  PtzKeyboardProfile defaults;
  defaults.enabled = profile_.enabled;
  profile_ = defaults;
  capturing_.reset();
  error_ = false;
}

bool PtzKeyDialogModel::save() {
  if (profile_.hasDuplicateKeys()) {
    error_ = true;
    return false;
  }
  capturing_.reset();
  if (!settings_.save(deviceId_, profile_, scope_)) KQLog::warn("云台键盘设置未能保存");
  return true;
}

}  // namespace pages
