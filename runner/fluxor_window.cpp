#include "fluxor_window.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>
#include <cstdio>

#include "ai_command_pipe_server.h"
#include "cross_window_drag_bridge.h"
#include "engine/engine.h"
#include "engine/engine_host.h"
#include "plugin_registration.h"
#include "runner_channels.h"

namespace runner {
namespace {

std::vector<std::string> LocalPaths(const QMimeData* mime) {
  std::vector<std::string> paths;
  if (!mime || !mime->hasUrls()) return paths;
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
  }
  return paths;
}

}  // namespace

FluxorWindow::FluxorWindow(std::string project_dir, std::vector<std::string> arguments)
    : host_(std::make_unique<engine::EngineHost>(std::move(project_dir), std::move(arguments))) {}

FluxorWindow::~FluxorWindow() = default;

bool FluxorWindow::Create(const QString& title, QPoint origin, QSize size) {
  setWindowTitle(title);
  // Logical pixels: Qt applies the screen's scale factor itself.
  setGeometry(QRect(origin, size));

  if (!host_->Create()) {
    error_ = host_->error();
    return false;
  }
  engine::Engine* engine = host_->engine();
  RegisterPlugins(engine);
  RegisterRunnerChannels(engine);
  InstallAiCommandPipeServer(engine);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(host_->view());
  host_->view()->setFocus();

  drag_bridge_ = std::make_unique<CrossWindowDragBridge>(engine->native_messenger(), this, host_->view(), live_extension_);
  if (!drag_bridge_->Initialize()) {
    std::fputs("[CrossWindowDrag] initialize failed\n", stderr);
    drag_bridge_.reset();
  }

  setAcceptDrops(true);

  host_->SetFirstFrameCallback([this] { show(); });
  const int app_result = host_->RunApp();
  if (app_result != 0) {
    error_ = "app entry failed with " + std::to_string(app_result);
    return false;
  }
  return true;
}

void FluxorWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!LocalPaths(event->mimeData()).empty()) event->acceptProposedAction();
}

void FluxorWindow::dropEvent(QDropEvent* event) {
  NotifyFilesDropped(LocalPaths(event->mimeData()));
  event->acceptProposedAction();
}

}  // namespace runner
