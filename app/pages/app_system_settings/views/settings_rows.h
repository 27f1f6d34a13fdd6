// The pieces every category of the system settings page is made of: a row with its
// title line, controls at its right end and a note line, the text buttons and the
// switch, each following the reactive values it shows.
#pragma once

#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/rx.h"

class QHBoxLayout;
class QVBoxLayout;

namespace widgets {
class SwitchButton;
}

namespace pages::system_settings {

struct RowColours {
  QColor text;
  QColor secondary;
  QColor disabled;
  QColor primary;
  QColor divider;
  static RowColours current();
};

// A label that shows its text as it stands (names, paths and accounts come from the
// cloud or the file system: no markup).
QLabel* plainLabel(const QString& text, int pixelSize, const QColor& colour);

// Title line (16 px) with room for controls at its right end, and an optional note
// line (12 px) under it.
class SettingsRow : public QWidget {
 public:
  SettingsRow(const QString& title, const QString& note, QWidget* parent = nullptr);
  QHBoxLayout* titleLine() const { return titleLine_; }
  QVBoxLayout* column() const { return column_; }
  QLabel* titleLabel() const { return title_; }
  // Adds a widget at the right end of the title line.
  void addControl(QWidget* control);
  // A click anywhere on the row (that no control takes) runs `onClick`.
  void setOnClick(std::function<void()> onClick);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> onClick_;
  bool pressed_ = false;
  QVBoxLayout* column_;
  QHBoxLayout* titleLine_;
  QLabel* title_;
};

// A flat text button in the primary colour, the disabled colour while disabled.
QPushButton* textButton(const QString& text, const char* name, std::function<void()> onClick);
// Follows `enabled` (a function of reactive values, re-read on each of `sources`).
void followEnabled(QWidget* widget, std::function<bool()> enabled, std::initializer_list<core::Rx<bool>*> sources);

// A switch showing `value`; a change asks `onChange`; disabled while `busy` holds.
widgets::SwitchButton* boundSwitch(core::Rx<bool>& value, core::Rx<bool>* busy, std::function<void(bool)> onChange,
                                   const char* name);
// The same over a value that may be unknown (shown off).
widgets::SwitchButton* boundOptionalSwitch(core::Rx<std::optional<bool>>& value, std::function<void(bool)> onChange,
                                           const char* name);

// A folder's size between parentheses in small italic type, following its value.
QLabel* sizeLabel(core::Rx<QString>& size);

// The 8 × 8 red update badge, shown while the Store update badge is on.
QWidget* updateBadgeDot(QWidget* parent = nullptr);

// A thin line across the column.
QWidget* divider();

}  // namespace pages::system_settings
