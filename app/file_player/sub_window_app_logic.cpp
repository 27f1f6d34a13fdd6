/*
 * Drives a window that displays pictures rendered by another process. Start-up installs an
 * application-wide key filter, takes over the window's close request, subscribes to the picture
 * events and arms a timer that asks the player for the pipe client. Events then arrive as JSON
 * text and set the texture id in the shared state, which is read when full screen is entered. A
 * close request and a lost pipe both end in the same close routine, guarded by one flag, while
 * onClose() undoes the set-up without ending the process.
 */
#include "file_player/sub_window_app_logic.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "core/coro.h"
#include "core/overlay_messages.h"
#include "engine/event_stream.h"
#include "logging/kq_log.h"
#include "pages/chrome/fullscreen_controller.h"
#include "player_binding/app_player_desktop.h"
#include "player_binding/player_event_channels.h"
#include "shell/brand/app_global.h"
#include "shell/startup/app_startup.h"
#include "shell/startup/process_exit.h"
#include "shell/startup/startup_window.h"
#include "translations/tr.h"

namespace file_player {

namespace {

// Compared with the whole "error" text of a pipe event, so a change of even one character here
// stops the window from ending when the pipe closes.
constexpr const char* kConnectionClosed = "client:pip服务连接已关闭";

// The launch arguments as JSON, 64-bit numbers kept exact.
nlohmann::json jsonOf(const QVariant& value) {
  // Recurses through lists and maps. Signed and unsigned integers have separate cases, so
  // 18446744073709551615 stays positive and is not squeezed through a signed or double value; a
  // type without a case becomes null.
  switch (value.metaType().id()) {
    case QMetaType::Bool:
      return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
      return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      return value.toULongLong();
    case QMetaType::Double:
      return value.toDouble();
    case QMetaType::QString:
      return value.toString().toStdString();
    case QMetaType::QVariantList: {
      nlohmann::json list = nlohmann::json::array();
      for (const QVariant& item : value.toList()) list.push_back(jsonOf(item));
      return list;
    }
    case QMetaType::QVariantMap: {
      nlohmann::json map = nlohmann::json::object();
      const QVariantMap items = value.toMap();
      for (auto it = items.begin(); it != items.end(); ++it) map[it.key().toStdString()] = jsonOf(it.value());
      return map;
    }
    default:
      return nullptr;
  }
}

}  // namespace

SubWindowAppLogic::SubWindowAppLogic(Needs needs)
    : player_(needs.player != nullptr ? *needs.player : player_binding::AppPlayerDesktop::instance()),
      window_(needs.window != nullptr ? needs.window : shell::AppStartup::window()),
      arguments_(needs.arguments ? *needs.arguments : shell::AppGlobal::multiScreenVideoArgs()) {
  (void)pages::FullscreenController::to();
}

SubWindowAppLogic::~SubWindowAppLogic() = default;

void SubWindowAppLogic::onInit() {
  // The flag keeps a repeated start from installing the filter anew, and onClose() uses it to know
  // whether there is one to remove.
  if (!keysWatched_ && qApp != nullptr) {
    qApp->installEventFilter(this);
    keysWatched_ = true;
  }
  listenToWindow(true);
  core::launch(initePlayer(), "sub render window connection");
  SuperPutController::onInit();
}

void SubWindowAppLogic::listenToWindow(bool on) {
  if (!window_) return;
  if (!on) {
    // Close requests end the process at once again, as the start-up set them.
    window_->preventClose([] { shell::endProcess(0); });
    return;
  }
  // The handler is handed to the window and may be called after this controller is gone, so it
  // checks a guarded pointer before use.
  QPointer<SubWindowAppLogic> self = this;
  window_->preventClose([self] {
    if (self) core::launch(self->onWindowClose(), "sub render window close");
  });
}

QCoro::Task<void> SubWindowAppLogic::initePlayer() {
  // An existing stream means the start was already made; a second call would otherwise subscribe
  // and connect twice.
  if (_pipCommandStream) co_return;
  QPointer<SubWindowAppLogic> self = this;
  _pipCommandStream = player_binding::subscribePlayerEvents(player_binding::kPipEvents,
                                                            [self](const engine::EncodableValue& event) {
                                                              if (self) self->_onPipCommandListener(event);
                                                            });
  const std::string pipe = arguments_.value(QStringLiteral("pipName")).toString().toStdString();
  const std::string text = jsonOf(arguments_).dump();
  // Subscribing comes before this timer, so picture events sent as soon as the client exists find
  // a listener.
  connectTimer_ = core::Clock::instance().singleShot(kConnectDelay, this, [this, pipe, text] {
    if (_isClosing) return;
    // The guarded pointer and the strings are parameters because a coroutine keeps those in its
    // own frame, while captures would die with the closure during the wait. After the reply the
    // controller is checked again, as it may be gone or closing by then.
    core::launch(
        [](QPointer<SubWindowAppLogic> logic, std::string name, std::string arguments) -> QCoro::Task<void> {
          auto asking = logic->player_.createIpcClient(arguments);
          const player_binding::PlayerReply reply = co_await std::move(asking);
          if (!logic || logic->_isClosing) co_return;
          const bool answer = player_binding::isTrue(reply);
          logic->connected_ = answer;
          KQLog::info("创建IPC客户端 " + name + " 结果: " + (answer ? "true" : "false"));
        }(this, pipe, text),
        "sub render window pipe client");
  });
  co_return;
}

void SubWindowAppLogic::_onPipCommandListener(const engine::EncodableValue& event) {
  const std::string* text = event.GetIf<std::string>();
  if (text == nullptr) return;
  std::printf("pipe data: %s\n", text->c_str());
  std::fflush(stdout);
  // With exceptions off, malformed text gives a discarded value, which is not an object and is
  // dropped by the next check.
  const nlohmann::json value = nlohmann::json::parse(*text, nullptr, false);
  if (!value.is_object()) return;
  const auto message = value.find("message");
  if (message != value.end() && message->is_string()) {
    if (*message == "VideoTextureOK") {
      const auto id = value.find("texture_id");
      // A missing or non-integer id becomes 0, which the state counts as no picture, so the
      // waiting view is shown.
      const int64_t texture = id != value.end() && id->is_number_integer() ? id->get<int64_t>() : 0;
      state().synthesizedTextureId.set(texture);
      const auto transport = value.find("transport");
      const std::string how = transport != value.end() && transport->is_string() ? transport->get<std::string>()
                                                                                 : std::string("unknown");
      KQLog::info("[LiveSceneD3D11][Lumo] 子渲染窗口纹理已注册 textureId=" + std::to_string(texture) +
                  " transport=" + how);
    } else if (*message == "VideoTextureChanged") {
      state().synthesizedTextureId.set(-1);
    }
    return;
  }
  // The main window went without its exit road: this window would show its last
  // picture as if live for ever.
  const auto error = value.find("error");
  if (error != value.end() && error->is_string() && *error == kConnectionClosed) {
    KQLog::warn("渲染管道连接已关闭，子渲染窗口退出");
    core::launch(onWindowClose(), "sub render window end");
  }
}

bool SubWindowAppLogic::_handleKeyPress(const QKeyEvent& event) {
  if (event.type() != QEvent::KeyPress || event.key() != Qt::Key_Escape) return false;
  core::launch(exitFullscreen(), "sub render window full screen end");
  return true;
}

bool SubWindowAppLogic::eventFilter(QObject* watched, QEvent* event) {
  // Qt passes a key press to the native window object before the widget, and an application filter
  // sees both; taking widgets only handles one press once.
  if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
    return _handleKeyPress(static_cast<const QKeyEvent&>(*event));
  }
  return false;
}

QCoro::Task<void> SubWindowAppLogic::enterFullscreen(int mode, int layoutType) {
  const int64_t texture = state().synthesizedTextureId.value();
  if (texture <= 0) {
    (void)core::Snack::show(shell::trKey("视频尚未准备好"), shell::trKey("提示"));
    co_return;
  }
  co_await pages::FullscreenController::to().enterFullscreen(mode, layoutType, std::nullopt, texture);
}

QCoro::Task<void> SubWindowAppLogic::exitFullscreen() { co_await pages::FullscreenController::to().exitFullscreen(); }

QCoro::Task<void> SubWindowAppLogic::onWindowClose() {
  if (_isClosing) co_return;
  // Set before the other steps, so a second request, or a pipe reply still on its way, finds the
  // close under way and stops.
  _isClosing = true;
  KQLog::info("子渲染窗口开始关闭");
  connectTimer_.cancel();
  _pipCommandStream.reset();
  listenToWindow(false);
  // A failed hide is logged and no more, so that the process still ends.
  try {
    // Hiding is immediate here; the window system gets no chance to hold the end up.
    if (window_ && window_->window()) window_->window()->hide();
  } catch (const std::exception& error) {
    KQLog::warn(std::string("隐藏子渲染窗口失败: ") + error.what());
  }
  shell::endProcess(0);
  co_return;
}

void SubWindowAppLogic::onClose() {
  listenToWindow(false);
  connectTimer_.cancel();
  _pipCommandStream.reset();
  if (keysWatched_ && qApp != nullptr) qApp->removeEventFilter(this);
  keysWatched_ = false;
  // registered() may give null, so it is tested before the full-screen flag is read.
  if (auto* fullscreen = pages::FullscreenController::registered(); fullscreen && fullscreen->isFullscreen.value()) {
    core::launch(fullscreen->exitFullscreen(), "sub render window full screen end");
  }
  SuperPutController::onClose();
}

}  // namespace file_player
