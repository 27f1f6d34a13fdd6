// The channel side of the player facade: one call on "app_player_desktop". The
// process-wide implementation sends on the app messenger; tests may put another
// implementation in its place.
#pragma once

#include <memory>
#include <string>

#include "core/result.h"
#include "engine/encodable_value.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace player_binding {

inline constexpr const char* kPlayerChannel = "app_player_desktop";

// A reply of the native player: a failure for a channel error (or no handler), else the
// reply's value (null when the native side answered without one).
using PlayerReply = core::Result<engine::EncodableValue>;

class AppPlayerDesktopPlatform {
 public:
  virtual ~AppPlayerDesktopPlatform() = default;
  AppPlayerDesktopPlatform(const AppPlayerDesktopPlatform&) = delete;
  AppPlayerDesktopPlatform& operator=(const AppPlayerDesktopPlatform&) = delete;

  // `arguments` null: the call carries nothing.
  virtual QCoro::Task<PlayerReply> invoke(std::string method, std::unique_ptr<engine::EncodableValue> arguments) = 0;

  // The implementation in force; the method-channel one, made on first use.
  static AppPlayerDesktopPlatform& instance();
  // Puts another implementation in force (only subclasses of this base can be given, so
  // every one is a verified implementation); null is refused.
  static void setInstance(std::unique_ptr<AppPlayerDesktopPlatform> implementation);

 protected:
  AppPlayerDesktopPlatform() = default;
};

// Sends on "app_player_desktop" over the platform messenger (platform/platform_messenger.h).
class MethodChannelAppPlayerDesktop : public AppPlayerDesktopPlatform {
 public:
  MethodChannelAppPlayerDesktop() = default;
  QCoro::Task<PlayerReply> invoke(std::string method, std::unique_ptr<engine::EncodableValue> arguments) override;
};

// An integer item in the codec's 32-bit form when it fits, else the 64-bit form.
engine::EncodableValue integerItem(int64_t value);

}  // namespace player_binding
