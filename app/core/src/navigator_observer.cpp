#include "core/navigator_observer.h"

namespace core {

std::map<QString, std::function<void()>>& AppNavigatorObserver::resumeCallback() {
  static std::map<QString, std::function<void()>> callbacks;
  return callbacks;
}

void AppNavigatorObserver::addOnResumedListen(std::function<void()> callback) {
  resumeCallback()[kLoginRoute] = std::move(callback);
}

void AppNavigatorObserver::resume(const Route* shownAgain) {
  if (!shownAgain || !shownAgain->isPage()) return;
  auto it = resumeCallback().find(shownAgain->name);
  if (it == resumeCallback().end() || !it->second) return;
  auto callback = it->second;  // the callback may replace its own entry
  callback();
}

void AppNavigatorObserver::didPop(const Route& route, const Route* previous) {
  if (route.name == kSettingMenuRoute) return;
  resume(previous);
}

void AppNavigatorObserver::didRemove(const Route&, const Route* previous) { resume(previous); }

}  // namespace core
