// The sizes and colours of what the extension window draws over its cells, by the
// number of cells on the page.
#pragma once

#include <QColor>
#include <QString>

namespace live_extension {

// The global number's tag: font size and inner spacing.
struct GlobalIndexTagLook {
  int fontSize;
  int paddingX;
  int paddingY;
};
GlobalIndexTagLook globalIndexTagLook(int cells);

// A waiting cell's column: status font, inner spacing, the ring and the title.
struct WaitingCellLook {
  int fontSize;
  int padding;
  int ringSize;
  int gapAfterRing;
  int titleMaxWidth;
  int gapAfterTitle;
};
WaitingCellLook waitingCellLook(int cells);
// "正在唤醒设备..." for "waking", "正在连接设备..." for any other reason (translated).
QString waitingStatusText(const QString& reason);

// The frame of the cell a dragged live view would land on.
inline constexpr QRgb kDropWelcomeColour = 0xFF35C56F;
inline constexpr QRgb kDropRefusedColour = 0xFFE34D59;
inline QColor crossWindowDropColour(bool available) {
  return QColor::fromRgba(available ? kDropWelcomeColour : kDropRefusedColour);
}

}  // namespace live_extension
