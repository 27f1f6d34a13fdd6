// The replay file panel's small icons, drawn at the asked size and colour.
#pragma once

#include <QColor>
#include <QIcon>

namespace widgets {

enum class FilePanelGlyph {
  stopCircle,
  download,
  sendToDevice,
  cancelCircle,
  target,
  remove,
  refresh,
  downloadForOffline,
  share,
  info,
  folderOpen,
  cloudDone,
};

QPixmap filePanelGlyph(FilePanelGlyph glyph, const QColor& colour, int side);

}  // namespace widgets
