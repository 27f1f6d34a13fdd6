#include "pages/app_device_monitor/human_follow_logic.h"

#include "core/clock.h"
#include "core/service_locator.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/interface/i_language_provider.h"
#include "model/view_model/device_model.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"

namespace pages {
namespace human_follow_logic {
namespace {

const std::array<FollowFunction, 3> kFollowFunctions{{
    {FollowKind::framing, shell::trNoop("人形框定"), shell::trNoop("在实时视频里面会自动框出人"),
     shell::trNoop("帮您排除其他干扰，快速关注人的实时动态"), "icons/d_set_frame.png", "icons/d_set_frame_pl-2.png",
     &model::DeviceModel::humanFrame, &model::IDeviceSettingProvider::setHumanFraming, true},
    {FollowKind::tracking, shell::trNoop("人形追踪"), shell::trNoop("摄像头会实时跟踪人的行动轨迹"),
     shell::trNoop("不再错过您想要关注的所有动态，根据您所使用的场景需求打开设置"), "icons/d_set_track.png",
     "icons/d_set_track_pl-2.png", &model::DeviceModel::humanTrack, &model::IDeviceSettingProvider::setHumanTracking,
     false},
    {FollowKind::zoom, shell::trNoop("人形变倍跟踪"), shell::trNoop("摄像头会实时跟踪人的行动轨迹并自动放大看清细节"),
     nullptr, "icons/zoom_track.gif", "icons/zoom_track.gif", &model::DeviceModel::humanZoomStatus,
     &model::IDeviceSettingProvider::setHumanZoom, true},
}};

bool isPolishCode(const std::optional<QString>& code) { return code && *code == QStringLiteral("pl"); }

}  // namespace
}  // namespace human_follow_logic

using namespace human_follow_logic;

const FollowFunction& followFunction(FollowKind kind) { return kFollowFunctions[static_cast<size_t>(kind)]; }

core::Rx<bool>& HumanFollowLogic::loading(FollowKind kind) {
  switch (kind) {
    case FollowKind::framing: return humanFramingLoading;
    case FollowKind::tracking: return humanTrackingLoading;
    case FollowKind::zoom: break;
  }
  return zoomTrackLoading;
}

bool HumanFollowLogic::switchAllowed(FollowKind kind) {
  if (loading(kind).value()) return false;
  if (!followFunction(kind).sharesZoomCommand) return true;
  const FollowKind other = kind == FollowKind::framing ? FollowKind::zoom : FollowKind::framing;
  return !loading(other).value();
}

QCoro::Task<void> HumanFollowLogic::setSwitch(FollowKind kind, bool on) {
  const QPointer<QObject> alive = owner_;
  const FollowFunction& function = followFunction(kind);
  const model::ModelPtr device = state_.device();
  auto* provider = core::tryFind<model::IDeviceSettingProvider>();
  if (!device || !provider || !switchAllowed(kind)) co_return;
  core::Rx<bool>& flag = loading(kind);
  flag.set(true);
  // The provider leaves in the model what the camera answered (or its last known state).
  (void)co_await (provider->*function.write)(device, on ? 1 : 0);
  if (!alive) co_return;
  co_await core::sleepFor(kSettle);
  if (!alive) co_return;
  flag.set(false);
}

void HumanFollowLogic::getappLanguageCode() {
  auto* languages = core::tryFind<model::ILanguageProvider>();
  const std::optional<std::string> code = languages ? languages->getCurrentLanguageCode() : std::nullopt;
  LanguageCode.set(code ? std::optional<QString>(QString::fromStdString(*code)) : std::nullopt);
}

QString HumanFollowLogic::pictureFor(FollowKind kind) const {
  const FollowFunction& function = followFunction(kind);
  const std::string ui = shell::AppTranslationService::requestedLocale().value_or(shell::UiLocale{}).language;
  const bool usePolish = ui == "pl" || isPolishCode(LanguageCode.value());
  return QString::fromLatin1(usePolish ? function.polishPicture : function.picture);
}

}  // namespace pages
