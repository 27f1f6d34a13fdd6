/*
 * Spreads a decoded label-system reply over the stores. deallabelSystem decodes what the edition
 * may take and calls one applier per block; the appliers cast the message to its type, then save
 * groups of its fields under LabelBlock values or pass single values to the device and config
 * managers. Results of the store calls are ignored, so a refused write does not hold back the
 * rest. Image saving and device updates are launched, not awaited.
 */
#include "model/providers/push/label_system.h"

#include <array>
#include <charconv>
#include <utility>

#include "core/clock.h"
#include "core/coro.h"
#include "device/device_event_bus.h"
#include "label_system.pb.h"
#include "logging/kq_log.h"
#include "model/providers/push/push_log.h"
#include "model/providers/push/app_type_table.h"
#include "model/providers/push/label_blocks.h"
#include "model/providers/push/push_events.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "stores/config_manager.h"
#include "stores/device_manager.h"
#include "stores/label_store.h"

namespace model::push {

namespace label_system_cpp {

constexpr const char* kTag = "MQTT";
constexpr int64_t kSecondsPerDay = 86400;

void save(stores::LabelBlock block, const std::string& uid, const nlohmann::json& fields) {
  (void)stores::LabelStore::of(block).saveData(uid, fields);
}

// Whole days as a decimal integer; 0 when the text does not parse.
int64_t days(const std::string& text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be a number: "30" gives 30 and "-1" gives -1, while "30d", " 7", "+7"
  // and a number too large for 64 bits give 0.
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

}  // namespace label_system_cpp

using label_system_cpp::save;
using stores::LabelBlock;

QCoro::Task<void> LabelSystem::deallabelSystem(std::string data) {
  auto maskTask = services_.clientPushMask();
  const std::string mask = co_await maskTask;
  // The complete flag is not consulted: when a member fails to decode, the blocks before it are
  // still applied and the failed one and those after it change nothing.
  const DecodedLabelBlocks decoded = decodeLabelBlocks(data, isRestrictedEdition(mask));
  using Apply = void (LabelSystem::*)(const google::protobuf::Message&);
  // Each applier casts the message to its own type without a check, so a name must stand for the
  // same type here and in the decoder's table. The order of these rows has no effect, as the outer
  // loop follows decoded.blocks.
  static const std::array<std::pair<std::string_view, Apply>, 8> kAppliers{{
      {"HomeTop", &LabelSystem::homeTop},
      {"explore", &LabelSystem::explore},
      {"homepage", &LabelSystem::homepage},
      {"realplay_function", &LabelSystem::realplayFunction},
      {"homepage_function", &LabelSystem::homepageFunction},
      {"sysSetting_function", &LabelSystem::sysSettingFunction},
      {"userinfo", &LabelSystem::userinfo},
      {"startPage", &LabelSystem::startPage},
  }};
  for (const LabelBlockData& block : decoded.blocks) {
    for (const auto& [member, apply] : kAppliers) {
      if (member == block.member) (this->*apply)(*block.message);
    }
  }
}

void LabelSystem::homeTop(const google::protobuf::Message& block) {
  const auto& top = static_cast<const HomeTop&>(block);
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();
  const std::optional<std::vector<std::string>> stored = devices.getHomeTopImageList();
  const std::array<const std::string*, 8> images{&top.image1(), &top.image2(), &top.image3(), &top.image4(),
                                                 &top.image5(), &top.image6(), &top.image7(), &top.image8()};
  const std::array<const std::string*, 8> links{&top.link1(), &top.link2(), &top.link3(), &top.link4(),
                                                &top.link5(), &top.link6(), &top.link7(), &top.link8()};
  std::vector<std::string> imageList;
  std::vector<std::string> linkList;
  for (size_t slot = 0; slot < images.size(); ++slot) {
    const std::string& image = *images[slot];
    // Empty slots are left out of both lists, and a link goes in with its image even when it is
    // empty, so equal indexes belong together: with only image1 and image3 set, index 1 holds
    // image3 and link3.
    if (image.empty()) continue;
    imageList.push_back(image);
    linkList.push_back(*links[slot]);
    const bool noneStored = !stored || stored->empty();
    const bool changed = stored && stored->size() > slot && (*stored)[slot] != image;
    if (noneStored || changed) core::launch(devices.SaveHomeTop(image, static_cast<int>(slot)), "SaveHomeTop");
  }
  (void)devices.setHomeTopList(top.enabled() ? "on" : "off", imageList, linkList);
}

void LabelSystem::explore(const google::protobuf::Message& block) {
  const auto& entry = static_cast<const ::explore&>(block);
  // Without content the stored entry stays as it was, even when the block switches it off.
  if (entry.content().empty()) return;
  (void)stores::DeviceManager::getInstance().setExplore(
      {entry.enabled() ? "on" : "off", entry.content(), entry.explorenamezh(), entry.explorenameen()});
}

void LabelSystem::homepage(const google::protobuf::Message& block) {
  const auto& page = static_cast<const ::homepage&>(block);
  save(LabelBlock::Homepage, uid_,
       blockFields(page, {"themeBgColor", "exploreShow", "exploreUrl", "startPageShow", "startPageImage", "startPageUrl",
                          "HomeTopShow", "HomeTopContent", "viewMode", "addcamera"}));
  // The save above holds addcamera only in its text form; here its fields are saved one by one.
  save(LabelBlock::AddType, uid_, blockFields(page.addcamera()));
  (void)stores::ConfigManager::getInstance().setHomeRororIvuShowEN(uid_, page.rororivushowen() ? 1 : 2);
  // Fired after the value is handed to the store, so a listener that reads it back can get the new
  // one.
  device::uiEventBus().fire(EventReceivedHomeRororIvuShow{});
  KQLog::file(std::string("rororivuShowEn:>>") + (page.rororivushowen() ? "true" : "false"), label_system_cpp::kTag);
}

void LabelSystem::realplayFunction(const google::protobuf::Message& block) {
  save(LabelBlock::Realfunctioninfo, uid_, blockFields(block));
}

void LabelSystem::homepageFunction(const google::protobuf::Message& block) {
  const auto& home = static_cast<const homepage_function&>(block);
  save(LabelBlock::Homefunction, uid_, blockFields(home, {"silence", "tf", "flow", "flowurl", "cloud"}));
  save(LabelBlock::HomefunctionSim, uid_, blockFields(home, {"simDialogSwitch", "simDialogAddSwitch", "simDialogTime"}));
  save(LabelBlock::HomefunctionCloud, uid_,
       blockFields(home, {"cloudDialogSwitch", "cloudDialogAddSwitch", "cloudDialogTime"}));
  save(LabelBlock::HomefunctionCloudlow, uid_,
       blockFields(home, {"cloudlowDialogSwitch", "cloudlowDialogAddSwitch", "cloudlowDialogTime"}));
  // The rest of the block goes to the managers as single values. A field the sender left out reads
  // as its default and is passed on like any other.
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();
  stores::ConfigManager& config = stores::ConfigManager::getInstance();
  (void)devices.setNameWaterMark(uid_, home.showwatertime());
  (void)devices.setTrackingStrShow(uid_, home.showtrack());
  (void)config.setInlandNoAdTime(uid_, home.createaccountfreeadday());
  (void)config.setInterstitial(uid_, home.showhomead());
  (void)config.setCloud4GAlways(uid_, home.cloud4galways());
  (void)config.setAiService(uid_, home.showmineaiservice());
  (void)config.setSupport4k(uid_, home.supportdif4k());
  (void)config.setHiddenDrevo(uid_, home.hidevideobysd());
}

void LabelSystem::sysSettingFunction(const google::protobuf::Message& block) {
  const auto& settings = static_cast<const sysSetting_function&>(block);
  // p7 only switches on: when it is false, nothing here undoes an earlier wake-up. It is not among
  // the Power fields saved below, though a true p7 still shows in the power text inside Devinfo.
  if (settings.power().p7()) core::launch(dealAutoWake(), "dealAutoWake");
  save(LabelBlock::Devinfo, uid_, blockFields(settings));
  save(LabelBlock::Power, uid_, blockFields(settings.power(), {"p1", "p2", "p3", "p4", "p5", "p6"}));
  save(LabelBlock::Health, uid_, blockFields(settings.health()));
  save(LabelBlock::Monitor, uid_, blockFields(settings.monitor()));
  save(LabelBlock::Ai, uid_, blockFields(settings.ai()));
  save(LabelBlock::SettingSet, uid_, blockFields(settings.set()));
  save(LabelBlock::SetV, uid_, blockFields(settings.set().s6()));
  save(LabelBlock::Time, uid_, blockFields(settings.time()));
  save(LabelBlock::Tfsetting, uid_, blockFields(settings.tf()));
}

void LabelSystem::userinfo(const google::protobuf::Message& block) {
  const auto& info = static_cast<const ::userinfo&>(block);
  const auto log = [](const std::string& text) { KQLog::file(text, label_system_cpp::kTag); };
  log("userinfo  快牛客服en2 : " + info.rororivuotherurl2() + " ");
  log("userinfo  originAdStart : " + info.originadstart() + " ");
  log("userinfo  originAdBinner : " + info.originadbinner() + " ");
  log("userinfo  originAdVedio : " + info.originadvedio() + " ");
  const int64_t now = core::Clock::instance().nowMsSinceEpoch() / 1000;
  stores::ConfigManager& config = stores::ConfigManager::getInstance();
  const std::array<std::pair<const char*, const std::string*>, 6> controls{{
      {"ad_Start", &info.originadstart()},
      {"ad_Binner", &info.originadbinner()},
      {"ad_Video", &info.originadvedio()},
      {"ad_Start_Topon", &info.toponadstart()},
      {"ad_Binner_Topon", &info.toponadbinner()},
      {"ad_Video_Topon", &info.toponadvedio()},
  }};
  // What is stored is a point in time, not a length: at second 1715342400 a text of "7" gives
  // 1715342400 + 7 × 86400 = 1715947200. Text that is no number counts as 0 days and gives the
  // current second. All six values share the one reading of the clock.
  for (const auto& [name, field] : controls) {
    (void)config.saveMqttOriganControlstart(name, uid_, now + label_system_cpp::days(*field) * label_system_cpp::kSecondsPerDay);
  }
  (void)config.setMqttOriganControlAd(uid_, info.originadswitch());
  (void)config.setMqttOriganControlAdTopOn(uid_, info.toponadswitch());
  save(LabelBlock::RororIvu, uid_,
       blockFields(info, {"rororivuShow", "rororivuCnUrl", "rororivuOtherUrl", "rororivuOtherUrl2"}));
  // The URL field doubles as a command: this exact text calls checkUploadLog, and it is saved as
  // the URL all the same. The service is tested first, so one that was not set is skipped.
  if (info.rororivucnurl() == "appupdatelog" && services_.checkUploadLog) services_.checkUploadLog();
  save(LabelBlock::Userinfo, uid_, blockFields(info));
}

void LabelSystem::startPage(const google::protobuf::Message& block) {
  const auto& page = static_cast<const ::startPage&>(block);
  (void)stores::DeviceManager::getInstance().setEnabled({page.enabled() ? "on" : "off", page.image(), page.link()});
}

QCoro::Task<void> LabelSystem::dealAutoWake() {
  (void)stores::DeviceManager::getInstance().setCWakeUpFlag(uid_);
  for (const ModelPtr& model : services_.devices()) {
    if (!model) continue;
    if (model->data) model->data->setCWakeup(true);
    // The info record above is marked in either case, but the model is changed and reported only
    // when its flag is unset or false, so a repeated push with p7 sends no second update. The
    // flags are set before the launch, so updateDeviceInfo starts with the new values.
    if (model->isAutoWakeUp.value() == std::optional<bool>(true)) continue;
    model->isAutoWakeUp.set(true);
    model->cWakeUp.set(true);
    core::launch(services_.updateDeviceInfo(model, "autoWakeup"), "updateDeviceInfo autoWakeup");
  }
  co_return;
}

}  // namespace model::push
