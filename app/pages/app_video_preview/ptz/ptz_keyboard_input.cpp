/*
 * Sorts key events into down, up and repeat for the PTZ keys, and finds out from the focused
 * widget and its parents whether typing belongs to a text instead.
 */
#include "pages/app_video_preview/ptz/ptz_keyboard_input.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>


namespace pages {

PtzKeyInput ptzKeyInputOf(const QKeyEvent& event) {
  PtzKeyInput input;
  input.keyId = ptzLogicalKeyIdOf(event.key());
  if (event.type() != QEvent::KeyPress && event.type() != QEvent::KeyRelease) return input;
  // Tested before the event type: otherwise the release half of a repeat would read as up while
  // the key is still held.
  if (event.isAutoRepeat()) {
    input.kind = PtzKeyEventKind::repeat;
  } else {
    input.kind = event.type() == QEvent::KeyPress ? PtzKeyEventKind::down : PtzKeyEventKind::up;
  }
  return input;
}

namespace ptz_keyboard_input {

bool isEditableText(const QWidget& widget) {
  if (const auto* line = qobject_cast<const QLineEdit*>(&widget)) return !line->isReadOnly();
  if (const auto* text = qobject_cast<const QTextEdit*>(&widget)) return !text->isReadOnly();
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(&widget)) return !plain->isReadOnly();
  if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(&widget)) return !spin->isReadOnly();
  if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) return combo->isEditable();
  return false;
}

}  // namespace ptz_keyboard_input

// A read-only text does not end the walk, as an editable parent further up still counts. A null
// widget gives false.
bool isInsideEditableText(const QWidget* widget) {
  for (; widget != nullptr; widget = widget->parentWidget())
    if (ptz_keyboard_input::isEditableText(*widget)) return true;
  return false;
}

}  // namespace pages
