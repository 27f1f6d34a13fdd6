/*
 * Stateless helpers that format the lists' texts and turn the file panel's offset into a decision
 * to close and a dimming strength.
 */
#include "pages/common/replay_device_list_rules.h"

#include <algorithm>

#include "translations/tr.h"

namespace pages::replay_list {

QString countText(int sumCount, int selected, int count) {
  return shell::trKey("@sumCount 个设备 (已选 @selected/@count)")
      .replace(QStringLiteral("@sumCount"), QString::number(sumCount))
      .replace(QStringLiteral("@selected"), QString::number(selected))
      .replace(QStringLiteral("@count"), QString::number(count));
}

QString headerDayText(const QDateTime& day) { return day.date().toString(QStringLiteral("yyyy-MM-dd")); }

QString panelTitleText(const QDateTime& day, const std::string& deviceName) {
  return shell::trKey("文件列表") + QStringLiteral("(") + headerDayText(day) + QStringLiteral(") - ") +
         QString::fromStdString(deviceName);
}

bool panelDragCloses(double panelRight, double width, double flingSpeed) {
  // Either condition is enough: on a panel 300 wide an offset of 100 closes it at any speed, while
  // 98 needs a fling above 700.
  return panelRight > kPanelCloseShare * width || flingSpeed > kPanelFlingSpeed;
}

double panelDimmingOpacity(double panelRight, double width) {
  // Returns before the division, and before std::clamp, which needs a lower bound no greater than
  // the upper one.
  if (width <= 0) return 0;
  // An offset of 75 on a width of 300 gives 0.22 × 0.75 = 0.165. The clamp keeps offsets beyond
  // either end within 0 to 0.22.
  return kPanelDimming * (1.0 - std::clamp(panelRight, 0.0, width) / width);
}

}  // namespace pages::replay_list
