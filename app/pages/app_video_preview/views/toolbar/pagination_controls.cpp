/*
 * Builds a page selector for one fixed page and layout and keeps no state of its own. A press only
 * reports the wanted page, so the caller builds a new selector to show the result.
 */
#include "pages/app_video_preview/views/toolbar/pagination_controls.h"

#include <QHBoxLayout>
#include <QLabel>

#include "pages/app_video_preview/views/toolbar/toolbar_look.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages {

// With three pages, page 0 reads "1 / 3" and only forward works, asking for page 1; page 2 reads
// "3 / 3" and only back works.
QWidget* buildPaginationControls(int pageCount, int currentPage, int layoutIndex, const shell::AppThemeData& theme,
                                 std::function<void(int, int)> onPage, QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setObjectName("paginationControls");
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  ToolbarButtonLook look = plainToolbarLook();
  look.foreground = widgets::colourOf(theme.primary);
  look.disabled = QColor(Qt::gray);
  const auto arrow = [&](ToolbarIcon icon, int page, bool enabled, const char* name) {
    auto* button = new ToolbarIconButton(iconPainter(icon), QSize(28, 28), 20, look, box);
    button->setObjectName(name);
    button->setEnabled(enabled);
    // Captured by value, since the handler outlives this function. A disabled button sends no
    // click, so a page outside the range is not requested.
    QObject::connect(button, &QAbstractButton::clicked, box, [onPage, page, layoutIndex] {
      if (onPage) onPage(page, layoutIndex);
    });
    return button;
  };
  row->addWidget(arrow(ToolbarIcon::chevronLeft, currentPage - 1, currentPage > 0, "pageBack"));
  auto* label = new QLabel(QString::number(currentPage + 1) + " / " + QString::number(pageCount), box);
  label->setObjectName("pageText");
  // The text colour comes from the theme passed in, not from the application's palette.
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, widgets::colourOf(theme.onSurface));
  label->setPalette(palette);
  row->addWidget(label);
  row->addWidget(arrow(ToolbarIcon::chevronRight, currentPage + 1, currentPage < pageCount - 1, "pageForward"));
  return box;
}

}  // namespace pages
