// Observers of a navigator's route changes. `previous` is the route below the one
// concerned (null when there is none); for didReplace it is the replaced route.
#pragma once

#include <QString>
#include <functional>
#include <map>

#include "core/route.h"

namespace core {

class NavigatorObserver {
 public:
  virtual ~NavigatorObserver() = default;
  virtual void didPush(const Route& route, const Route* previous) { (void)route, (void)previous; }
  virtual void didPop(const Route& route, const Route* previous) { (void)route, (void)previous; }
  virtual void didRemove(const Route& route, const Route* previous) { (void)route, (void)previous; }
  virtual void didReplace(const Route& route, const Route* previous) { (void)route, (void)previous; }
};

// The observer every process kind installs: runs the resume callback of a page when
// that page is shown again after the route above it went away.
class AppNavigatorObserver : public NavigatorObserver {
 public:
  // The title-bar menu's route; closing it resumes nothing.
  static constexpr const char* kSettingMenuRoute = "AppSetting";
  static constexpr const char* kLoginRoute = "/login";

  // Route name -> callback; empty at start.
  static std::map<QString, std::function<void()>>& resumeCallback();
  // Stores `callback` for "/login", replacing an earlier one.
  static void addOnResumedListen(std::function<void()> callback);

  void didPop(const Route& route, const Route* previous) override;
  void didRemove(const Route& route, const Route* previous) override;

 private:
  static void resume(const Route* shownAgain);
};

}  // namespace core
