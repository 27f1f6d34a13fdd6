// One interval row of the AOV interval page: its title and a check mark while the
// page's selected index is the row's; a click anywhere on it chooses the row.
#pragma once

#include <QWidget>

#include "pages/app_doorbell_time_space/app_doorbell_time_space_logic.h"

class QLabel;

namespace pages {

class SpaceCell : public QWidget {
  Q_OBJECT
 public:
  SpaceCell(const QString& title, int index, SpaceCellLogic& logic, AppDoorbellTimeSpaceState& state,
            QWidget* parent = nullptr);

  int index() const { return index_; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void showMark(int selected);

  int index_;
  SpaceCellLogic& logic_;
  QLabel* mark_;
};

}  // namespace pages
