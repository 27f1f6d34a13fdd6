// The setting rows the detail cards of the AI detection tab share: the switch row, the
// segmented row, the seconds stepper (30..3600 by 30) and the target chip.
#pragma once

#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace pages::ai_detection_rows {

inline constexpr int kStepSeconds = 30;
inline constexpr int kMinSeconds = 30;
inline constexpr int kMaxSeconds = 3600;

// `value` moved by `delta`, kept within 30..3600.
int steppedSeconds(int value, int delta);

QWidget* _buildSwitchRow(const QString& title, const QString& description, bool value, std::function<void(bool)> onChanged);
// One segment per value, labelled by `labelOf`; picking another than `current` calls
// the handler.
QWidget* _buildSegmentedRow(const QString& label, const std::vector<int>& values, int current,
                            const std::function<QString(int)>& labelOf, std::function<void(int)> onChanged);
// Decrease while above 30, increase while below 3600; each press calls the handler.
QWidget* _buildStepperRow(const QString& label, int seconds, const QString& suffix, std::function<void(int)> onChanged);
QWidget* _buildCheckChip(const QString& text, bool selected, std::function<void()> onTap);

}  // namespace pages::ai_detection_rows
