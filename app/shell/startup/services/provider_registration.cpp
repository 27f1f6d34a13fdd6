#include "shell/startup/services/provider_registration.h"

#include "core/coro.h"
#include "model/interface/i_device_provider.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/interface/i_marketing_event_provider.h"
#include "model/interface/i_message_provider.h"
#include "model/interface/i_small_providers.h"
#include "model/interface/i_user_provider.h"
#include "model/interface/inert_providers.h"
#include "model/providers/client_provider.h"
#include "model/providers/device/device_bloc.h"
#include "model/providers/device/device_provider.h"
#include "model/providers/device/pet_provider.h"
#include "model/providers/messages/low_power_tf_cache_provider.h"
#include "model/providers/messages/message_provider.h"
#include "model/providers/messages/message_store_hooks.h"
#include "model/providers/push/mqtt_manager_three.h"
#include "model/providers/push_channel.h"
#include "model/providers/services/ai_provider.h"
#include "model/providers/services/log_provider.h"
#include "model/providers/services/start_page_downloader.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/providers/settings/device_support_provider.h"
#include "model/providers/settings/motor_provider.h"
#include "model/providers/settings/noti_sound_provider.h"
#include "model/providers/user_provider.h"
#include "model/providers/video/cloud_video_providers.h"
#include "model/providers/video/message_video_provider.h"
#include "model/providers/video/record_file_provider.h"
#include "model/providers/video/video_index_common.h"
#include "platform/app_info.h"
#include "platform/mobile_components.h"
#include "platform/user_manager.h"
#include "shell/startup/app_stores.h"
#include "shell/startup/language_provider.h"

namespace shell {

namespace {

using Register = std::function<void(core::Locator&, const std::shared_ptr<ISupportDeviceProvider>&)>;

// A factory of `Made` under `Interface`; with a component name, the platform's
// component registry is asked first (the desktop has none) and the answer ignored.
template <typename Interface, typename Made>
ProviderRow made(const char* component = nullptr) {
  return {core::typeName<Interface>(), [component](core::Locator& locator, const auto&) {
            locator.lazyPut<Interface>([component]() -> std::shared_ptr<Interface> {
              if (component) (void)platform::AppComponent::getComponentType(component);
              return std::make_shared<Made>();
            });
          }};
}

template <typename Interface>
ProviderRow inert(const char* component = nullptr) {
  return made<Interface, Interface>(component);
}

ProviderRow languageRow() {
  return {core::typeName<model::ILanguageProvider>(), [](core::Locator& locator, const auto&) {
            locator.lazyPut<model::ILanguageProvider>(
                [] { return std::make_shared<LanguageProvider>(AppStores::preferences()); });
          }};
}

ProviderRow catalogueRow() {
  return {core::typeName<ISupportDeviceProvider>(),
          [](core::Locator& locator, const std::shared_ptr<ISupportDeviceProvider>& catalogue) {
            locator.lazyPut<ISupportDeviceProvider>([catalogue] { return catalogue; });
          }};
}

}  // namespace

const std::vector<ProviderRow>& providerRows() {
  using namespace model;
  static const std::vector<ProviderRow> rows{
      made<IConfigProvider, ConfigProvider>(),
      made<IUserProvider, UserProvider>(),
      made<IMessageProvider, MessageProvider>(),
      made<IDeviceProvider, DeviceProvider>(),
      inert<IMessageImageProvider>(),
      made<IMessageVideoProvider, MessageVideoProvider>(),
      made<ILowPowerTfCacheProvider, LowPowerTfCacheProvider>(),
      made<IFavoritesProvider, FavoritesProvider>(),
      made<IPushNotificationProvider, PushNotificationProvider>(),
      inert<IAppleProvider>(),
      inert<IAndroidPayProvider>(),
      inert<IWeChatProvider>(),
      inert<IFacebookProvider>(),
      made<IClientProvider, ClientProvider>(),
      inert<IFilePlayerProvider>(),
      inert<ILivePlayerProvider>(),
      inert<ICardPlayerProvider>(),
      inert<INetworkPlayerProvider>(),
      inert<IAlbumProvider>(),
      languageRow(),
      catalogueRow(),
      made<IDeviceSupportProvider, DeviceSupportProvider>(),
      made<IDeviceSettingProvider, DeviceSettingProvider>(),
      made<IRecordFileProvider, RecordFileProvider>(),
      made<IMotorProvider, MotorProvider>(),
      inert<IMeiQiaProvider>("MeiQiaComponent"),
      inert<IAppvoiceProvider>("AppvoiceComponent"),
      made<INotiSoundProvider, NotiSoundProvider>(),
      made<ICloudVideoProvider, CloudVideoProvider>(),
      inert<IVideoPlayerProvider>(),
      inert<IBeiZiProvider>("AppBeiZiComponent"),
      inert<IAndroidUpdateProvider>("AppUpdateComponent"),
      inert<IOneKeyLoginProvider>("OneKeyLoginComponent"),
      inert<ILineLoginProvider>(),
      made<IConfigProvider, ConfigProvider>(),
      inert<IBirdTrainingProvider>(),
      inert<ITemperatureProvider>(),
      made<IAovVideoProvider, AovVideoProvider>(),
      inert<IBeiZiOhosProvider>(),
      inert<IDogActionProvider>(),
      made<IPetProvider, PetProvider>(),
      inert<IHuaweiLoginProvider>("HuaweiLoginComponent"),
      made<IAiProvider, services::AiProvider>(),
      made<IMarketingEventProvider, MarketingEventProvider>("MarketingEventComponent"),
  };
  return rows;
}

void AppProvider::initProviders(std::shared_ptr<ISupportDeviceProvider> supportDeviceProvider) {
  core::launch(platform::AppInfo::getAppInfo(), "AppInfo.getAppInfo");
  core::Locator& locator = core::Locator::global();
  model::installMessageStoreHooks();
  // The account's push channel, which sign-in starts and full sign-out closes.
  model::pushChannelSlot() = std::make_shared<model::push::MQTTManagerThree>();
  model::installVideoIndexHooks();
  model::services::installStartPageDownloader();
  for (const ProviderRow& row : providerRows())
    if (row.registerFactory) row.registerFactory(locator, supportDeviceProvider);
  // Log upload and event tracking: beside the table, asked for by the account and push code.
  locator.lazyPut<model::ILogProvider>([] { return std::make_shared<model::services::LogProvider>(); });
  // A sign-in asks for the account's devices as soon as it has its session: the answer
  // travels while the profile is read, and the device list's first fetch takes it.
  static const core::Subscription earlyDeviceList = model::UserProvider::sessionOpened().listen([] {
    const auto user = platform::UserManager::getInstance().currentUser();
    if (user) model::DeviceProvider::deviceBloc().early().ask(user->id, user->authKey);
  });
}

}  // namespace shell
