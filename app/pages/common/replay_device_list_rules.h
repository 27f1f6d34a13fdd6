// Rules the device lists of both playback tabs share: the header's count, the date row's
// day text, the file panel's title, when letting go of its drag closes it and how dark
// the list behind it is.
#pragma once

#include <QDateTime>
#include <QString>
#include <string>

namespace pages::replay_list {

// An item of a row's menu, shown and enabled by the row.
struct RowMenuItem {
  const char* text;  // translation key
  const char* value;
  bool shown;
  bool enabled;
};

constexpr double kPanelCloseShare = 0.33;
constexpr double kPanelFlingSpeed = 700;  // logical pixels a second, to the right
constexpr double kPanelDimming = 0.22;
constexpr int kCalendarPanelHeight = 300;
constexpr int kCountWidth = 150;
// The floating calendar and its tap catcher start this far below the pane's top.
constexpr int kFloatingCalendarTop = 54;

// "@sumCount 个设备 (已选 @selected/@count)" filled in.
QString countText(int sumCount, int selected, int count);
// The day with month and day zero-padded ("2024-03-05").
QString headerDayText(const QDateTime& day);
// "文件列表(2024-03-05) - name".
QString panelTitleText(const QDateTime& day, const std::string& deviceName);
// Whether letting go of a drag closes the panel: past 0.33 of the width, or flung right
// faster than 700 px/s.
bool panelDragCloses(double panelRight, double width, double flingSpeed);
// 0.22 × how far the panel is in.
double panelDimmingOpacity(double panelRight, double width);

}  // namespace pages::replay_list
