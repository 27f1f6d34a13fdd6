// The native player's channel answered by a FakePlayerChannel, with a facade of the
// test's own: the page-scene registrations the lease service makes, one by one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "await_task.h"
#include "engine/engine.h"
#include "fake_player_channel.h"
#include "platform/platform_messenger.h"
#include "player_binding/app_player_desktop.h"

namespace page_share_test {

// The value is 4294967303, one that needs more than 32 bits: cut down to 32 bits it would become
// 7, so a test comparing texture ids notices any narrowing on the way.
inline constexpr int64_t kSceneTexture = (int64_t{1} << 32) + 7;

struct FakeScenePlayer {
  FakeScenePlayer() {
    // The members are already built when this body runs, so the player is constructed before the
    // messenger is set. The answers are registered before initialOBS makes its call.
    platform::setPlatformMessenger(engine.app_messenger());
    channel.answer("initialOBS", engine::EncodableValue(true));
    channel.answer("renderRegisterRangeScene", engine::EncodableValue(kSceneTexture));
    channel.answer("setRenderSceneSendFrameEnabled", engine::EncodableValue(true));
    channel.answer("unregistRenderScene", engine::EncodableValue(true));
    // has_value() records only that the awaited task gave a result, whatever that result was.
    initialised = testsupport::awaitTask(player.initialOBS("/tmp", 1.0, "c", "p", 64, 16, 16)).has_value();
  }
  // This body runs before the members are destroyed, so the global messenger is cleared while the
  // engine it came from still exists.
  ~FakeScenePlayer() { platform::setPlatformMessenger(nullptr); }
  FakeScenePlayer(const FakeScenePlayer&) = delete;
  FakeScenePlayer& operator=(const FakeScenePlayer&) = delete;

  size_t calls(const std::string& method) const { return channel.callsOf(method).size(); }
  // The integer arguments of each call of `method`, in order.
  std::vector<std::vector<int64_t>> argumentsOf(const std::string& method) const {
    std::vector<std::vector<int64_t>> all;
    for (const auto& call : channel.callsOf(method)) {
      std::vector<int64_t> values;
      if (const auto* list = std::get_if<engine::EncodableList>(&call.arguments)) {
        for (const auto& item : *list) {
          // Booleans become 1 or 0 and items of other types are skipped, which shifts later
          // positions: (5, "x", true) gives {5, 1}.
          if (const auto* i = std::get_if<int64_t>(&item)) values.push_back(*i);
          else if (const auto* i32 = std::get_if<int32_t>(&item)) values.push_back(*i32);
          else if (const auto* b = std::get_if<bool>(&item)) values.push_back(*b ? 1 : 0);
        }
      }
      // A call whose arguments are not a list still adds an empty entry, so the outer index stays
      // the call's number.
      all.push_back(values);
    }
    return all;
  }

  // The engine must be declared before the channel, whose initialiser uses it.
  engine::Engine engine;
  testsupport::FakePlayerChannel channel{engine.native_messenger()};
  player_binding::AppPlayerDesktop player{"libnone.so"};
  bool initialised = false;
};

}  // namespace page_share_test
