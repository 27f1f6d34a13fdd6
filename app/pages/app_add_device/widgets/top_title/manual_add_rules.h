// The manual-add dialog's field rules, while typing and at confirm, and the entry a
// confirmed dialog adds.
#pragma once

#include <QString>
#include <optional>

#include "widgets/management/app_add_device_state.h"

namespace pages::app_add_device {

// Error texts (translated; the ID's name the VUID), none when the text passes.
std::optional<QString> validateDeviceName(const QString& text);
std::optional<QString> validateDeviceId(const QString& text);
std::optional<QString> validateDevicePassword(const QString& text);

// What confirm makes of the three fields: the first error with its field, or the
// entry to add.
struct ManualConfirm {
  enum class Field { none, name, id, password };
  Field field = Field::none;
  QString error;
  widgets::WiredModel entry;
};
ManualConfirm confirmManualEntry(const QString& name, const QString& id, const QString& password, bool isNvr,
                                 int foundCount);

}  // namespace pages::app_add_device
