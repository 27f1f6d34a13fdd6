// Entry of the app library: the engine host calls it once, on the UI thread, after
// the plugins and the runner's channels are registered.
#include <QDir>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWidget>
#include <filesystem>
#include <string>

#include "engine/app_entry.h"
#include "logging/kq_log.h"
#include "logging/kq_log_config.h"

#define APP_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The log folder "KQLog" of the per-user app-data folder, created with its parents;
// empty when there is no app-data folder.
std::filesystem::path mainLogFolder() {
  const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (appData.isEmpty()) return {};
  const QString folder = QDir(appData).filePath(QStringLiteral("KQLog"));
  if (!QDir().mkpath(folder)) return {};
  return std::filesystem::path(folder.toStdString());
}

// An empty page with a neutral background that fills the engine view.
void showEmptyPage(QWidget* view) {
  QLayout* layout = view->layout();
  if (!layout) {
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    layout = column;
  }
  auto* page = new QWidget(view);
  page->setObjectName(QStringLiteral("emptyPage"));
  page->setAutoFillBackground(true);
  QPalette palette = page->palette();
  palette.setColor(QPalette::Window, QColor(0xF2, 0xF3, 0xF5));
  page->setPalette(palette);
  layout->addWidget(page);
}

}  // namespace

APP_EXPORT int engine_app_main(engine::AppContext* context) {
  if (!context) return 1;
  KQLog::init({.folder = mainLogFolder(), .prefix = "KQLog-", .messenger = context->messenger});
  // Only the count: arguments can carry tokens.
  KQLog::info("app logic started with " + std::to_string(context->arguments.size()) + " arguments");
  if (context->view) showEmptyPage(context->view);
  return 0;
}

APP_EXPORT void engine_app_shutdown() {
  KQLog::info("app logic stopping");
  KQLog::shutdown();
}
