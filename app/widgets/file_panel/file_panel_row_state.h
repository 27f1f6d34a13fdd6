// What one row of the replay file panel shows, derived afresh on every rebuild from the
// logic's status, the view state and the page: progress, caching, the row's look and
// the rules of its cache and export buttons. Pure reads; the screen draws from it.
#pragma once

#include <QColor>
#include <QString>
#include <optional>

#include "widgets/file_panel/file_panel_status.h"
#include "widgets/file_panel/file_panel_view_state.h"

namespace widgets {

struct FilePanelRowState {
  std::string currentDownloadFileName;
  double currentDownloadProgress = 0;
  int64_t currentDownloadBytes = 0;
  bool currentDownload = false;
  double progress = 0;
  double scaledProgress = 0;
  double shownProgress = 0;
  bool caching = false;
  bool finishing = false;
  QString progressText;
  bool downloadLine = false;
  bool inactiveProgress = false;
  bool progressShown = false;
  bool active = false;
  bool selected = false;
  bool batchCurrent = false;
  std::optional<QString> reason;
  bool deleteMode = false;
  // Not steps of their own, but read by every rule below.
  bool cached = false;
  bool batchRuns = false;
  bool blocked = false;
};

FilePanelRowState deriveFilePanelRowState(const FilePanelStatus& status, const ReplayTimelineFilePanelViewState& view,
                                          const model::DeviceModel& device, const RecordFileTimeline& file);

enum class FilePanelRowLookKind { batchCurrent, activeOrSelected, cached, plain };

struct FilePanelRowLook {
  FilePanelRowLookKind kind;
  QColor fill;
  QColor border;
  double borderWidth;
};

struct FilePanelRowPalette {
  QColor device;
  QColor card;
  QColor divider;
};

FilePanelRowLook filePanelRowLook(const FilePanelRowState& row, const FilePanelRowPalette& palette);
// The fraction of the row's width that the progress fill covers; nothing when no fill shows.
std::optional<double> filePanelRowFillFraction(const FilePanelRowState& row);

enum class FilePanelCacheIcon { spinner, remove, refresh, download };

struct FilePanelButtonRule {
  bool enabled = true;
  bool dimmed = false;  // drawn in the theme's disabled colour
  QString tooltip;
};

FilePanelCacheIcon filePanelCacheIcon(const FilePanelRowState& row);
FilePanelButtonRule filePanelCacheButton(const FilePanelRowState& row);
FilePanelButtonRule filePanelExportButton(const FilePanelRowState& row);

}  // namespace widgets
