// What a key event means to PTZ by keyboard and to the key dialog: down, up or an
// automatic repeat (X11 repeats come as release/press pairs marked auto-repeat, both
// count as repeats) of a key, with the stored id of a bindable key. And whether the
// keyboard focus is in an editable text, where keys belong to the text.
#pragma once

#include <cstdint>
#include <optional>

#include "services/ptz/ptz_key_ids.h"
#include "services/ptz/ptz_keyboard_settings.h"

class QKeyEvent;
class QWidget;

namespace pages {

// The key bindings themselves are the desktop services' (services/ptz/).
using services::kPtzKeyArrowDown;
using services::kPtzKeyArrowLeft;
using services::kPtzKeyArrowRight;
using services::kPtzKeyArrowUp;
using services::PtzKeyboardAction;
using services::PtzKeyboardConfigScope;
using services::PtzKeyboardProfile;
using services::PtzKeyboardSettings;
using services::ptzLogicalKeyIdOf;
using services::ptzQtKeyOf;

enum class PtzKeyEventKind { down, up, repeat, other };

struct PtzKeyInput {
  PtzKeyEventKind kind = PtzKeyEventKind::other;
  std::optional<int64_t> keyId;  // none for a key that cannot be bound
};

PtzKeyInput ptzKeyInputOf(const QKeyEvent& event);

// `widget` is an editable text (line edit, text edit, spin box, editable combo box that
// is not read-only) or lies inside one.
bool isInsideEditableText(const QWidget* widget);

}  // namespace pages
