// The cloud playback tab's video panel: the grid of cells over the day timeline of the
// selected devices. It fills the width left of the device list.
#pragma once

#include <QWidget>

namespace pages {

class CloudVideoPanel final : public QWidget {
  Q_OBJECT
 public:
  explicit CloudVideoPanel(QWidget* parent = nullptr);
};

}  // namespace pages
