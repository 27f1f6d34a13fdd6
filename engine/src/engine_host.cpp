#include "engine/engine_host.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "engine/app_entry.h"
#include "engine/engine.h"

namespace engine {

struct EngineHost::Impl {
  std::string project_dir;
  std::vector<std::string> arguments;
  std::string error;
  std::unique_ptr<Engine> engine;
  QPointer<QWidget> view;
  // Never unloaded: destroying a QLibrary leaves the library loaded, and the app's
  // static destructors may still run at exit.
  std::unique_ptr<QLibrary> library;
  EngineAppMainFn entry = nullptr;
  bool app_started = false;
  bool first_frame_seen = false;
  std::function<void()> first_frame_callback;

  QString LibraryPath() const {
    const QString dir = QString::fromStdString(project_dir);
    const QDir base = QDir::isAbsolutePath(dir) ? QDir(dir) : QDir(QCoreApplication::applicationDirPath()).filePath(dir);
    return base.filePath(QStringLiteral("libapp.so"));
  }

  ViewInfo CurrentViewInfo() const {
    ViewInfo info;
    if (view) {
      // internalWinId() is 0 until the widget has a native window; it never creates one.
      info.native_window = static_cast<uint64_t>(view->internalWinId());
      info.width = view->width();
      info.height = view->height();
    }
    return info;
  }

  void ReportFirstFrame() {
    if (first_frame_seen) return;
    first_frame_seen = true;
    if (first_frame_callback) std::exchange(first_frame_callback, nullptr)();
  }
};

EngineHost::EngineHost(std::string project_dir, std::vector<std::string> arguments)
    : impl_(std::make_unique<Impl>()) {
  impl_->project_dir = std::move(project_dir);
  impl_->arguments = std::move(arguments);
}

EngineHost::~EngineHost() {
  if (impl_->app_started && impl_->library) {
    if (auto shutdown = reinterpret_cast<EngineAppShutdownFn>(impl_->library->resolve(ENGINE_APP_SHUTDOWN_SYMBOL))) {
      shutdown();
    }
  }
  // The app's widgets may hold the engine's texture source: they go first.
  delete impl_->view.data();
  impl_->engine.reset();
}

bool EngineHost::Create() {
  impl_->error.clear();
  if (!impl_->engine) impl_->engine = std::make_unique<Engine>();
  if (!impl_->view) {
    impl_->view = new QWidget;
    impl_->view->setObjectName(QStringLiteral("engineView"));
    auto* layout = new QVBoxLayout(impl_->view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
  }
  impl_->engine->SetView(impl_->CurrentViewInfo());

  const QString path = impl_->LibraryPath();
  auto library = std::make_unique<QLibrary>(path);
  if (!library->load()) {
    impl_->error = "Cannot load the app library " + path.toStdString() + ": " + library->errorString().toStdString();
    return false;
  }
  auto entry = reinterpret_cast<EngineAppMainFn>(library->resolve(ENGINE_APP_ENTRY_SYMBOL));
  if (!entry) {
    impl_->error = "The app library " + path.toStdString() + " does not export " ENGINE_APP_ENTRY_SYMBOL;
    return false;
  }
  impl_->library = std::move(library);
  impl_->entry = entry;
  return true;
}

const std::string& EngineHost::error() const { return impl_->error; }

Engine* EngineHost::engine() { return impl_->engine.get(); }

QWidget* EngineHost::view() { return impl_->view.data(); }

int EngineHost::RunApp() {
  if (!impl_->entry || !impl_->engine) {
    impl_->error = "The app library is not loaded";
    return -1;
  }
  impl_->engine->SetView(impl_->CurrentViewInfo());
  AppContext context;
  context.arguments = impl_->arguments;
  context.messenger = impl_->engine->app_messenger();
  context.textures = impl_->engine->texture_source();
  context.view = impl_->view.data();
  impl_->app_started = true;
  const int result = impl_->entry(&context);
  if (result == 0) {
    Impl* impl = impl_.get();
    impl->engine->SetNextFrameCallback([impl] { impl->ReportFirstFrame(); });
    // The first turn of the event loop after the entry lays out and paints the view.
    QTimer::singleShot(0, impl->view.data(), [impl] {
      if (impl->engine) impl->engine->NotifyFrameDrawn();
    });
  }
  return result;
}

void EngineHost::SetFirstFrameCallback(std::function<void()> callback) {
  if (impl_->first_frame_seen) {
    if (callback) callback();
    return;
  }
  impl_->first_frame_callback = std::move(callback);
}

}  // namespace engine
