/*
 * Checks the provider interfaces, mostly through code generated from the same operation lists that
 * declare them. The .def files are included several times, each time with other macro definitions:
 * once to build a fake, once to call the operations. The setting tests rely on the split between a
 * public operation, which checks the model, and its protected do_ hook, which the fake records.
 * The remaining tests cover locator names, registration of the inert providers, the web language
 * and the device catalogue.
 */
#include <gtest/gtest.h>

#include <QCoroTask>
#include <set>
#include <string>
#include <vector>

#include "core/service_locator.h"
#include "model/interface/i_config_provider.h"
#include "model/interface/i_device_provider.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/interface/i_language_provider.h"
#include "model/interface/i_marketing_event_provider.h"
#include "model/interface/i_message_provider.h"
#include "model/interface/i_small_providers.h"
#include "model/interface/i_support_device_provider.h"
#include "model/interface/i_user_provider.h"
#include "model/interface/inert_providers.h"
#include "device_models.h"
#include "model/providers/device/add_device_rules.h"
#include "model/providers/settings/voice_type.h"
#include "model/view_model/ai_type.h"
#include "model/view_model/device_enums.h"

// The fakes generated from the operation lists ignore their arguments.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace model::testing {
namespace {

// Records every operation that reaches the implementation; answers default values.
class RecordingSettingProvider final : public IDeviceSettingProvider {
 public:
  // Operation names in call order, without the do_ prefix; operations from DSP_FREE are not
  // recorded.
  std::vector<std::string> calls;

 protected:
// Overrides the hook and not the public operation, so a name is recorded only once the public side
// has let the call through. The vparams argument comes in parentheses, which keeps its commas
// inside one macro argument, and is unwrapped after ModelPtr.
#define DSP_OP(name, Result, failure, params, vparams, args)                         \
  QCoro::Task<Result> do_##name(ModelPtr MODEL_UNPAREN vparams) override {           \
    calls.push_back(#name);                                                          \
    co_return Result{};                                                              \
  }
#define DSP_NOW_MODEL(name) \
  void do_##name(ModelPtr) override { calls.push_back(#name); }
// These operations have no do_ hook, so the fake overrides the public function itself.
#define DSP_FREE(name, Result, params) \
  QCoro::Task<Result> name params override { co_return Result{}; }
#include "model/interface/device_setting_operations.def"
#undef DSP_OP
#undef DSP_NOW_MODEL
#undef DSP_FREE
};

// A device provider built from its operation list alone.
class RecordingDeviceProvider final : public IDeviceProvider {
 public:
// The list separates operations that answer directly from those that return a task; Result{} makes
// a pointer null and a list empty.
#define DP_NOW(name, Result, params) \
  Result name params override { return Result{}; }
#define DP_TASK(name, Result, params) \
  QCoro::Task<Result> name params override { co_return Result{}; }
#include "model/interface/device_provider_operations.def"
#undef DP_NOW
#undef DP_TASK
};

// Calls a public operation with value-initialised arguments after the model.
template <typename R, typename... A>
QCoro::Task<R> callWithDefaults(IDeviceSettingProvider& provider, QCoro::Task<R> (IDeviceSettingProvider::*op)(ModelPtr, A...),
                                ModelPtr model) {
  // References and const are stripped because a reference cannot be value-initialised: a const
  // std::string& parameter gets an empty string, an int64_t gets 0. The operation's own task is
  // returned unchanged, so its readiness can still be tested.
  return (provider.*op)(std::move(model), std::remove_cvref_t<A>{}...);
}

// Readiness is tested before waitFor, because waitFor would wait for a suspended task and so hide
// that the operation did not answer at once. The ASSERT leaves only this helper, so the caller
// still goes on to the next operation.
template <typename R>
void expectImmediateFailure(QCoro::Task<R> task, const R& failure, const char* name) {
  ASSERT_TRUE(task.isReady()) << name;
  if constexpr (std::is_void_v<R>) {
  } else {
    EXPECT_TRUE(QCoro::waitFor(std::move(task)) == failure) << name;
  }
}

TEST(DeviceSettingProviderTest, EveryOperationWithoutListEntryFailsAtOnceWithoutReachingTheImplementation) {
  using OptionalBool = IDeviceSettingProvider::OptionalBool;
  using OptionalJsonMap = IDeviceSettingProvider::OptionalJsonMap;
  using SoundPtr = IDeviceSettingProvider::SoundPtr;
  RecordingSettingProvider provider;
  // A model can lack its entry in two ways: the pointer itself is null, or the model exists and
  // its data is null. Both must give the same failure.
  for (const ModelPtr& model : {ModelPtr(), modelWithoutEntry()}) {
    int operations = 0;
// Expands to one counted call for each listed operation and compares the answer with the failure
// value from the same list entry, so an operation added to the list is tested without a change
// here.
#define DSP_OP(name, Result, failure, params, vparams, args)                                                 \
  ++operations;                                                                                             \
  expectImmediateFailure<Result>(callWithDefaults<Result>(provider, &IDeviceSettingProvider::name, model), \
                                 Result(failure), #name);
#define DSP_NOW_MODEL(name) \
  ++operations;             \
  provider.name(model);
// Expands to nothing, since these operations have no hook whose guard could be tested.
#define DSP_FREE(name, Result, params)
#include "model/interface/device_setting_operations.def"
#undef DSP_OP
#undef DSP_NOW_MODEL
#undef DSP_FREE
    // Catches a list that expands to little or nothing, which would otherwise pass without testing
    // much. The count restarts for each model.
    EXPECT_GT(operations, 160);
  }
  // The message is evaluated only when the check fails, so front() is never called on an empty
  // vector.
  EXPECT_TRUE(provider.calls.empty()) << provider.calls.front();
}

TEST(DeviceSettingProviderTest, AModelWithItsListEntryReachesTheImplementation) {
  const ModelPtr model = modelWithEntry();
  RecordingSettingProvider provider;
  EXPECT_FALSE(QCoro::waitFor(provider.alarmLever(model)));  // the implementation's answer
  QCoro::waitFor(provider.getStatus(model));
  provider.startUpdateTimer(model);
  // Compares the order as well as the names, and shows that each call reached its hook exactly
  // once.
  EXPECT_EQ(provider.calls, (std::vector<std::string>{"alarmLever", "getStatus", "startUpdateTimer"}));
}

TEST(DeviceProviderTest, ChangeNotifyingAndBuiltFromItsList) {
  RecordingDeviceProvider provider;
  QObject context;
  int heard = 0;
  // The listener captures heard by reference, so the counter must outlive the notification below.
  provider.listen(&context, [&](const Changed&) { ++heard; });
  provider.notifyListeners();
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(provider.getDeviceModel("X"), nullptr);
  EXPECT_TRUE(QCoro::waitFor(provider.loadDevices(false)).empty());
}

template <typename... I>
std::vector<std::string> namesOf() {
  return {core::typeName<I>()...};
}

// The inert macro list supplies 21 names and the explicit list 22, together 43.
// IBirdTrainingProvider stands in the explicit list because it is declared apart from the macro. A
// new interface has to be added to one of the lists and to both counts.
TEST(ProviderInterfacesTest, FortyThreeInterfacesWithDistinctLocatorNames) {
// The trailing comma separates the names, and a braced initialiser accepts the one left after the
// last.
#define MODEL_NAME_OF(Name) core::typeName<Name>(),
  std::vector<std::string> names{MODEL_INERT_PROVIDERS(MODEL_NAME_OF)};
#undef MODEL_NAME_OF
  const auto lookedUp =
      namesOf<IConfigProvider, IUserProvider, IMessageProvider, IDeviceProvider, IMessageVideoProvider,
              ILowPowerTfCacheProvider, IFavoritesProvider, IPushNotificationProvider, IClientProvider,
              ILanguageProvider, ISupportDeviceProvider, IDeviceSupportProvider, IDeviceSettingProvider,
              IRecordFileProvider, IMotorProvider, INotiSoundProvider, ICloudVideoProvider, IBirdTrainingProvider,
              IAovVideoProvider, IPetProvider, IAiProvider, IMarketingEventProvider>();
  names.insert(names.end(), lookedUp.begin(), lookedUp.end());
  EXPECT_EQ(names.size(), 43u);
  // The set drops duplicates, so two interfaces sharing a name would make it smaller than 43.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 43u);
  for (const std::string& name : names) EXPECT_EQ(name.rfind("I", 0), 0u) << name;
  EXPECT_EQ(core::typeName<IUserProvider>(), "IUserProvider");
}

TEST(ProviderInterfacesTest, InertProvidersCanBeRegisteredAndLookedUp) {
  core::Locator locator;
// The macro supplies its own semicolon, so the expansion below needs none. make_shared works on
// the interface names because the inert classes have no pure virtual functions.
#define MODEL_REGISTER(Name) locator.lazyPut<Name>([] { return std::make_shared<Name>(); });
  MODEL_INERT_PROVIDERS(MODEL_REGISTER)
#undef MODEL_REGISTER
  EXPECT_NE(locator.tryFind<IAlbumProvider>(), nullptr);
  EXPECT_NE(locator.tryFind<IHuaweiLoginProvider>(), nullptr);
  locator.reset();
}

TEST(ProviderInterfacesTest, WebLanguageOfTheUiLocale) {
  struct Case {
    std::optional<shell::UiLocale> locale;
    const char* expected;
  };
  // Without a locale the answer is zh. For Chinese, the script Hant or a region such as TW or sg
  // gives zh_FT, while CN in either letter case stays zh. The old Hebrew code iw becomes he.
  const Case cases[] = {
      {std::nullopt, "zh"},
      {shell::UiLocale{"zh", "", ""}, "zh"},
      {shell::UiLocale{"zh", "Hans", "CN"}, "zh"},
      {shell::UiLocale{"zh", "Hant", ""}, "zh_FT"},
      {shell::UiLocale{"zh", "", "TW"}, "zh_FT"},
      {shell::UiLocale{"zh", "", "sg"}, "zh_FT"},
      {shell::UiLocale{"zh", "", "cn"}, "zh"},
      {shell::UiLocale{"en", "", "US"}, "en"},
      {shell::UiLocale{"iw", "", ""}, "he"},
  };
  for (const Case& c : cases) EXPECT_EQ(webLanguageFor(c.locale), c.expected) << c.expected;
}

TEST(SupportDeviceProviderTest, PositionsKindsAndAddCodes) {
  TolCamSupportDeviceProvider catalogue;
  EXPECT_TRUE(catalogue.checkSupportIdPrefix());
  struct Case {
    int position;
    DeviceType kind;
    const char* text;
  };
  const Case cases[] = {{0, DeviceType::qrt8, "DeviceType.qrt8"},   {1, DeviceType::qrt3, "DeviceType.qrt3"},
                        {2, DeviceType::doorbell, "DeviceType.doorbell"}, {3, DeviceType::net, "DeviceType.net"},
                        {4, DeviceType::ap, "DeviceType.ap"},       {5, DeviceType::qrt3, "DeviceType.qrt3"},
                        {6, DeviceType::qrt3, "DeviceType.qrt3"},   {7, DeviceType::smoke, "DeviceType.smoke"},
                        {9, DeviceType::qrt3, "DeviceType.qrt3"}};
  for (const Case& c : cases) {
    // The cast allows positions without an enumerator: 9 matches no case in the catalogue and
    // comes back as qrt3.
    const DeviceType kind = catalogue.getCurrentDeviceTypeModel(static_cast<DeviceType>(c.position)).type();
    EXPECT_EQ(kind, c.kind) << c.position;
    EXPECT_EQ(toString(kind), c.text);
  }
  const auto ap = addCodesOf(catalogue.getCurrentDeviceTypeModel(DeviceType::ap).type());
  // Stops the test here when there are no codes, because the next lines dereference the result.
  ASSERT_TRUE(ap);
  EXPECT_EQ(ap->modelCode, "QRT3");
  EXPECT_EQ(ap->typeCode, "18");
  // These kinds give an empty result; the code lookup does not fall back to qrt3 as the catalogue
  // does.
  EXPECT_FALSE(addCodesOf(DeviceType::unnamed5));
  EXPECT_FALSE(addCodesOf(DeviceType::unnamed6));
  EXPECT_EQ(addCodesOf(DeviceType::smoke)->modelCode, "KX47");
  EXPECT_EQ(addCodesOf(DeviceType::smoke)->typeCode, "30");
  EXPECT_EQ(addCodesOf(DeviceType::qrt8)->typeCode, "20");
  EXPECT_EQ(addCodesOf(DeviceType::doorbell)->modelCode, "ZLM7");
}

}  // namespace
}  // namespace model::testing
