// The provider registration table: its order, the catalogue object, the providers
// made again after their route is removed.
#include <gtest/gtest.h>

#include "core/scoped_locator.h"
#include "model/interface/i_config_provider.h"
#include "model/interface/i_device_provider.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/interface/i_marketing_event_provider.h"
#include "model/interface/i_message_provider.h"
#include "model/interface/i_small_providers.h"
#include "model/interface/i_user_provider.h"
#include "model/interface/inert_providers.h"
#include "model/providers/client_provider.h"
#include "model/providers/device/device_provider.h"
#include "model/providers/device/pet_provider.h"
#include "model/providers/messages/message_store_hooks.h"
#include "model/providers/video/video_index_common.h"
#include "shell/startup/services/provider_registration.h"
#include "stores/device_manager.h"

namespace shell {
namespace provider_registration_test {

// Whole vectors are compared, so a missing, extra or swapped row fails. IConfigProvider stands at
// places 1 and 35, which makes 44 rows but 43 distinct names; removing the repeat as a duplicate
// would break this test.
TEST(ProviderRegistration, FortyFourRowsInTheirOrder) {
  const std::vector<std::string> expected{
      "IConfigProvider",        "IUserProvider",          "IMessageProvider",       "IDeviceProvider",
      "IMessageImageProvider",  "IMessageVideoProvider",  "ILowPowerTfCacheProvider", "IFavoritesProvider",
      "IPushNotificationProvider", "IAppleProvider",      "IAndroidPayProvider",    "IWeChatProvider",
      "IFacebookProvider",      "IClientProvider",        "IFilePlayerProvider",    "ILivePlayerProvider",
      "ICardPlayerProvider",    "INetworkPlayerProvider", "IAlbumProvider",         "ILanguageProvider",
      "ISupportDeviceProvider", "IDeviceSupportProvider", "IDeviceSettingProvider", "IRecordFileProvider",
      "IMotorProvider",         "IMeiQiaProvider",        "IAppvoiceProvider",      "INotiSoundProvider",
      "ICloudVideoProvider",    "IVideoPlayerProvider",   "IBeiZiProvider",         "IAndroidUpdateProvider",
      "IOneKeyLoginProvider",   "ILineLoginProvider",     "IConfigProvider",        "IBirdTrainingProvider",
      "ITemperatureProvider",   "IAovVideoProvider",      "IBeiZiOhosProvider",     "IDogActionProvider",
      "IPetProvider",           "IHuaweiLoginProvider",   "IAiProvider",            "IMarketingEventProvider"};
  std::vector<std::string> names;
  for (const ProviderRow& row : providerRows()) names.push_back(row.interfaceName);
  EXPECT_EQ(names, expected);
}

TEST(ProviderRegistration, LookupsAfterTheRegistration) {
  // Registration fills the global locator, so this guard has to exist before initProviders and
  // lives until the test ends.
  testsupport::ScopedGlobalLocator scoped;
  auto catalogue = std::make_shared<TolCamSupportDeviceProvider>();
  AppProvider().initProviders(catalogue);
  core::Locator& locator = core::Locator::global();
  // Comparing addresses shows that the locator hands out the very object passed in, not a copy or
  // a second catalogue.
  EXPECT_EQ(locator.tryFind<ISupportDeviceProvider>(), catalogue.get());
  EXPECT_NE(locator.tryFind<model::IUserProvider>(), nullptr);
  EXPECT_NE(locator.tryFind<model::IClientProvider>(), nullptr);
  EXPECT_NE(locator.tryFind<model::IAlbumProvider>(), nullptr) << "an inert provider answers";
  EXPECT_NE(locator.tryFind<model::IBirdTrainingProvider>(), nullptr);
  EXPECT_NE(locator.tryFind<model::IMessageProvider>(), nullptr);
  EXPECT_NE(locator.tryFind<model::IFavoritesProvider>(), nullptr);
  EXPECT_NE(locator.tryFind<model::ILowPowerTfCacheProvider>(), nullptr);
  EXPECT_NE(locator.tryFind<model::IDeviceSettingProvider>(), nullptr);
  EXPECT_NE(locator.tryFind<model::IMotorProvider>(), nullptr);
  EXPECT_NE(locator.tryFind<model::IDeviceSupportProvider>(), nullptr);
  EXPECT_NE(locator.tryFind<model::INotiSoundProvider>(), nullptr);
  // The hooks form a chain: the device manager holds the VideoIndexHooks, whose inner() is the
  // MessageStoreHooks. Both casts must succeed, or one link has been replaced or left out.
  const auto indexHooks =
      std::dynamic_pointer_cast<model::VideoIndexHooks>(stores::DeviceManager::getInstance().hooks().messages);
  ASSERT_NE(indexHooks, nullptr) << "a sign-out reaches the recording index caches";
  EXPECT_NE(std::dynamic_pointer_cast<model::MessageStoreHooks>(indexHooks->inner()), nullptr)
      << "the stores reach the message store";
  // A non-null pointer would be satisfied by any implementation, an inert one included; the cast
  // demands the concrete class.
  EXPECT_NE(dynamic_cast<model::DeviceProvider*>(locator.tryFind<model::IDeviceProvider>()), nullptr)
      << "the device list provider itself";
  EXPECT_NE(dynamic_cast<model::PetProvider*>(locator.tryFind<model::IPetProvider>()), nullptr);
  EXPECT_NE(dynamic_cast<model::MarketingEventProvider*>(locator.tryFind<model::IMarketingEventProvider>()), nullptr);

  // A provider looked up while a route is built goes with that route; the factory stays.
  const core::RouteId route = core::Locator::newRouteId();
  // hasInstance(key) asks whether an object exists without making one, which a lookup would do.
  const std::string key = core::Locator::keyOf<model::IConfigProvider>();
  {
    // The provider is tied to the route because its lookup happens while this scope is active.
    // None of the lookups above asks for IConfigProvider, so the object is first requested here.
    core::Locator::RouteScope scope(locator, route);
    model::IConfigProvider& first = locator.find<model::IConfigProvider>();
    // A repeated lookup returns the same object, not a fresh one per call.
    EXPECT_EQ(&locator.find<model::IConfigProvider>(), &first);
  }
  // Leaving the scope ends the tying of new objects to the route but destroys nothing;
  // disposeRoute does that.
  EXPECT_TRUE(locator.hasInstance(key));
  locator.disposeRoute(route);
  EXPECT_FALSE(locator.hasInstance(key));
  // This lookup runs outside the scope and makes a new object from the factory that is still
  // registered.
  EXPECT_NE(locator.tryFind<model::IConfigProvider>(), nullptr);
  EXPECT_TRUE(locator.hasInstance(key));
  // Disposing the same route again must be harmless to the catalogue, which was handed over
  // ready-made.
  locator.disposeRoute(route);
  EXPECT_EQ(locator.tryFind<ISupportDeviceProvider>(), catalogue.get()) << "the catalogue is one object";
}

}  // namespace provider_registration_test
}  // namespace shell
