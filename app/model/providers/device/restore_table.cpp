// The restore table: rows 1 to 122, in order.
#include "model/providers/device/restore_table.h"

#include <QDateTime>
#include <functional>
#include <vector>

#include "core/coro.h"
#include "core/json_util.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/interface/i_small_providers.h"
#include "model/providers/device/device_provider.h"
#include "model/providers/device/field_rules.h"
#include "model/providers/services/app_extension.h"
#include "model/providers/services/device_service_parts.h"
#include "model/records/ai_agent_model.h"
#include "model/records/small_feature_models.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "stores/config_manager.h"
#include "stores/device_manager.h"

namespace model {

namespace restore_table {

using namespace field_rules;
using DM = stores::DeviceManager;
using Apply = std::function<void(RestoreContext&)>;

// One step of the restore. The number is what runRestoreRows selects by, and the action gets
// everything it needs through the context, so a row holds nothing of a particular device.
struct Row {
  int no;
  Apply apply;
};

// How a stored value reaches its field. All but "always" leave the field alone when the store has
// nothing. The number rules differ on text that is no number: toInt uses what numberOrZero gives,
// toIntOrNone passes on none, and strictInt logs it and keeps the field. The last two turn a
// number into a flag.
enum class Rule { copy, always, toInt, toIntOrNone, strictInt, above0, equals1 };

// A DP9V device without a stored agent mode or welcome language asks the device.
void agentMode(RestoreContext& c) {
  // Started without waiting for the answer, so the rows that call this leave their own field unset
  // for the moment. Rows 117 and 119 each call it when their own value is absent.
  core::launch(c.provider.serviceParts().getAiDeviceAgentTypeMode(c.model), "getAiDeviceAgentTypeMode");
}

// The spoken language of a companion device's type, from the AI provider (row 115).
QCoro::Task<void> askDeviceTypeLanguage(IAiProvider* ai, std::shared_ptr<DeviceModel> model) {
  // The shared pointer is a by-value parameter, so the model lives until the answer comes, even if
  // the device list drops it meanwhile. The AI provider is held as a plain pointer.
  auto query = ai->queryDeviceTypeLanguage(Json(model->product_type.value()));
  const std::string language = co_await std::move(query);
  model->aiDeviceLanguage.set(language);
}

// Without a registered AI provider nothing is asked and the language stays as it is.
void deviceTypeLanguage(std::shared_ptr<DeviceModel> model) {
  if (auto* ai = core::tryFind<IAiProvider>())
    core::launch(askDeviceTypeLanguage(ai, std::move(model)), "queryDeviceTypeLanguage");
}

void logBadNumber(int row, const RestoreContext& c) {
  KQLog::file("stored value of restore row " + std::to_string(row) + " is not a number: " + c.id, "API");
}

// One store read into one field by a rule.
template <Rule how, typename Get, typename Field>
Apply rule(int no, Get get, Field field) {
  // Captures the row number and the two member pointers by value, since the function object stays
  // in the static table long after this call has ended.
  return [=](RestoreContext& c) {
    const auto value = (c.devices.*get)(c.id);
    auto& target = (*c.model).*field;
    // The branches are chosen at compile time because the getters return different types: a branch
    // that does not fit the getter or the field is never instantiated, so it need not compile.
    if constexpr (how == Rule::always) {
      putAlways(target, value);
    } else {
      // Nothing stored means nothing known, so the value the model already has is kept and not
      // reset.
      if (!value) return;
      if constexpr (how == Rule::copy) {
        put(target, *value);
      } else if constexpr (how == Rule::toInt) {
        put(target, numberOrZero(value));
      } else if constexpr (how == Rule::toIntOrNone) {
        putAlways(target, number(value));
      } else if constexpr (how == Rule::strictInt) {
        // Unreadable text must not pass for a real 0 here, so it is logged with the row and the
        // device id and the field keeps its value.
        if (const auto n = number(value))
          put(target, *n);
        else
          logBadNumber(no, c);
      } else if constexpr (how == Rule::above0) {
        put(target, numberOrZero(value) > 0);
      } else {
        // Differs from above0 for numbers over 1: a stored "2" is true there and false here.
        put(target, numberOrZero(value) == 1);
      }
    }
  };
}

// Runs the call before it returns, so the rows may hand in lambdas that capture their context by
// reference. Without a registered settings provider the call is left out without a message.
template <typename F>
void withSettings(F&& call) {
  if (auto* settings = core::tryFind<IDeviceSettingProvider>()) call(*settings);
}

// Turns flags on and never off: a bit that is 0 leaves its flag as it was, so a flag set by
// another row or an earlier run stays set.
void setBits(DeviceModel& m, int64_t bits, std::initializer_list<std::pair<int64_t, core::Rx<bool> DeviceModel::*>> flags) {
  for (const auto& [bit, flag] : flags)
    if (bits & bit) (m.*flag).set(true);
}

void hardwareBits(DeviceModel& m, int64_t h) {
  // Unlike the flags below, this field is written for both states of its bit. For h = 14, which is
  // 8 + 4 + 2, the type is 0 and the siren and the white light are turned on; for h = 0 the type
  // is 1.
  m.alarmType.set((h & 2) ? 0 : 1);
  setBits(m, h,
          {{8, &DeviceModel::haveSiren}, {4, &DeviceModel::haveWhiteLight}, {512, &DeviceModel::haveRedBlueLight},
           {32, &DeviceModel::haveLaser}});
}

// One stored number carries up to eight detections: 65, which is 64 + 1, turns on package
// detection and area intrusion and leaves the other six untouched.
void aiDetectBits(DeviceModel& m, int64_t bits) {
  setBits(m, bits,
          {{1, &DeviceModel::isSupportAreaIntrusion}, {2, &DeviceModel::isSupportPersonStay},
           {4, &DeviceModel::isSupportIllegalParking}, {8, &DeviceModel::isSupportCrossBorder},
           {16, &DeviceModel::isSupportOffPostMonitor}, {32, &DeviceModel::isSupportCarRetrograde},
           {64, &DeviceModel::isSupportPackageDetect}, {128, &DeviceModel::isSupportFireSmokeDetect}});
}

// The order of the rows is part of their meaning, because later rows read fields that earlier ones
// filled: 25 reads the result of 24, 61 those of 50, 52 and 53, 70 that of 9, 95 that of 45, and
// 117 and 119 that of 115. Move a row only after checking which fields it reads and writes.
const std::vector<Row>& rows() {
  using M = DeviceModel;
  // Built once, on the first call, and shared by all devices. Rows made with rule name their
  // number twice; the two must agree, as the second is the one that appears in the log.
  static const std::vector<Row> table = {
      {1,
       [](RestoreContext& c) {
         // Acts when the store has no answer but the model knows a card id. The saved "1" is then
         // found by row 46, which takes it instead of judging by the network type.
         if (!c.devices.getSupportSimCard(c.id) && c.model->simCardCcid.value()) {
           c.model->isSupportSIMCard.set(true);
           (void)c.devices.saveSupportSimCard(c.id, "1");
         }
       }},
      {2,
       [](RestoreContext& c) {
         const auto baby = c.devices.getSupportBabyCare(c.id);
         if (!baby) return;
         c.model->isSupportBabyCare.set(*baby);
         // An existing baby care model is kept, so running the row again does not throw away what
         // it holds.
         if (*baby && !c.model->babyCareModel) c.model->babyCareModel = std::make_shared<BabyCareModel>();
       }},
      {3,
       [](RestoreContext& c) {
         // Anything but a stored true ends the row, so the chip type, the sleep query and the
         // auto-wake-up default below apply to BK devices alone.
         if (c.devices.getSupportBK(c.id) != true) return;
         DeviceModel& m = *c.model;
         m.isBK.set(true);
         if (c.devices.getSupportBK2(c.id) == true) m.isCustomizeK386.set(true);
         const auto ic = c.devices.getICType(c.id);
         if (ic == "BK") m.bkType.set(BKType::bk);
         // This type also sets the K386 flag, so either the separate BK2 entry or the type text is
         // enough for it. An absent type matches none of these texts and leaves bkType unchanged.
         if (ic == "BK2") {
           m.isCustomizeK386.set(true);
           m.bkType.set(BKType::bk2);
         }
         if (ic == "BK3") m.bkType.set(BKType::bk3);
         if (ic == "RJ407") m.isRJ.set(true);
         withSettings([&](IDeviceSettingProvider& s) { core::launch(s.getDevSleepInfo(c.model), "getDevSleepInfo"); });
         // The default is written only when no flag is stored, so a stored choice is not
         // overridden.
         if (!c.devices.getAutoWakeUpFlag(c.id)) c.entry.setAutoWakeup(false);
       }},
      {4,
       [](RestoreContext& c) {
         putAlways(c.model->noNightMode, c.devices.getNoNightMode(c.id));
         putAlways(c.model->noWorkMode, c.devices.getNoWorkMode(c.id));
       }},
      {5, rule<Rule::copy>(5, &DM::getProfessionSecurityDevice, &M::professionSecurityDevice)},
      {6,
       [](RestoreContext& c) {
         c.model->activation.set(services::app_extension::toShortString(c.entry.time()));
       }},
      {7,
       [](RestoreContext& c) {
         // The threshold is 2, not 1: a stored "1" gives false and "2" gives true.
         if (const auto cloud = c.devices.getSupportCloud(c.id)) c.model->isSupportCloud.set(numberOrZero(cloud) >= 2);
       }},
      {8, [](RestoreContext& c) { c.model->addTime.set(c.entry.time().toMSecsSinceEpoch()); }},
      {9,
       [](RestoreContext& c) {
         // Without a stored value the device is asked for its status and the field stays as it is
         // for now. Row 70 reads this field, so it needs to run after this one.
         if (const auto low = c.devices.getSupportLowpower(c.id))
           c.model->isSupportLowPower.set(numberOrZero(low) > 0);
         else
           withSettings([&](IDeviceSettingProvider& s) { core::launch(s.getStatus(c.model), "getStatus"); });
       }},
      {10,
       [](RestoreContext& c) {
         const auto motor = c.devices.getSupportMotor(c.id);
         if (!motor) return;
         // The same text fills two fields, the flag for having a motor and the raw value for code
         // that needs the exact kind.
         c.model->haveMotor.set(numberOrZero(motor) > 0);
         c.model->haveMotorValue.set(*motor);
       }},
      {11, rule<Rule::above0>(11, &DM::getSupportHorn, &M::haveHorn)},
      {12, rule<Rule::above0>(12, &DM::getSupportMic, &M::haveMic)},
      {13, rule<Rule::toInt>(13, &DM::getSupportRemotePowerSwitch, &M::support_Remote_PowerOnOff_Switch)},
      {14, rule<Rule::toInt>(14, &DM::getSupportPtzGuard, &M::support_ptz_guard)},
      {15, rule<Rule::toInt>(15, &DM::getSupportMotionArea, &M::supportMotionArea)},
      {16, rule<Rule::toInt>(16, &DM::getSupportHumanDetect, &M::supportHumanDetect)},
      {17, rule<Rule::toInt>(17, &DM::getSupportHumanoidFrame, &M::supportHumanoidFrame)},
      {18, rule<Rule::toInt>(18, &DM::getSupportNewHeartbeat, &M::supportNewHeartbeat)},
      {19, rule<Rule::copy>(19, &DM::getSupportRecordMode, &M::supportRecordMode)},
      {20, rule<Rule::copy>(20, &DM::getNoSupportCustomVoice, &M::noSupportCustomVoice)},
      {21, rule<Rule::toInt>(21, &DM::getSupportHumanoidZoom, &M::supportHumanoidZoom)},
      {22, rule<Rule::toInt>(22, &DM::getSupportPrivacyPos, &M::support_privacy_pos)},
      {23, rule<Rule::toInt>(23, &DM::getSupportWiFiEnhance, &M::support_WiFi_Enhanced_Mode)},
      {24,
       [](RestoreContext& c) {
         // An empty text is treated like an absent one, so it cannot wipe a value the model
         // already has. Rows 25 and 44 do the same.
         if (const auto vsim = c.devices.getDeviceSimCardVsim(c.id); vsim && !vsim->empty())
           c.model->simCardVsim.set(*vsim);
       }},
      {25,
       [](RestoreContext& c) {
         const auto imei = c.devices.getDeviceSimCardImei(c.id);
         if (!imei || imei->empty()) return;
         c.model->simCardImei.set(*imei);
         // For an NVR with the vsim value "1" the IMEI also serves as the card's CCID. The vsim
         // value may have been set just before by row 24, and row 67 later uses the CCID as a
         // look-up key.
         if (c.entry.type() == "NVR" && c.model->simCardVsim.value() == std::optional<std::string>("1"))
           c.model->simCardCcid.set(*imei);
       }},
      {26, rule<Rule::copy>(26, &DM::getSupportAovRecord, &M::supportAovRecord)},
      {27,
       [](RestoreContext& c) {
         // Called only with a stored value: a 0 used in place of an absent one would set the alarm
         // type to 1.
         if (const auto h = c.devices.getHardwareTestFunc(c.id)) hardwareBits(*c.model, numberOrZero(h));
       }},
      {28, rule<Rule::copy>(28, &DM::getSupport5dVirtual, &M::support5dVirtual)},
      {29, rule<Rule::copy>(29, &DM::getSupportDebounce, &M::supportDebounce)},
      {30, rule<Rule::copy>(30, &DM::getAovIntervals, &M::aovIntervals)},
      {31, rule<Rule::toInt>(31, &DM::getSupportWhiteLedCtrl, &M::support_WhiteLed_Ctrl)},
      {32, rule<Rule::toInt>(32, &DM::getSupportAi, &M::supportAI)},
      {33, rule<Rule::copy>(33, &DM::getSupportManualLight, &M::support_manual_light)},
      {34, rule<Rule::toInt>(34, &DM::getSupportTimeLine, &M::supportTimeLine)},
      {35, rule<Rule::equals1>(35, &DM::getDevNotShowTF, &M::notShowTF)},
      {36, rule<Rule::equals1>(36, &DM::getSupportCustomLogoShow, &M::supportCustomLogoShow)},
      {37,
       [](RestoreContext& c) {
         const auto off = c.devices.getSupportRemotePowerOff(c.id);
         if (!off) return;
         const auto n = number(off);
         if (!n) return logBadNumber(37, c);
         c.model->supportRemotePowerOff.set(*n);
         // The cached switch is applied only when the stored number is exactly 1; any other number
         // sets the support field and leaves the switch alone.
         if (const auto power = c.devices.getCachContinuePowerSwitch(c.id); power && *n == 1)
           c.model->continuePowerSwitch.set(*power);
       }},
      {38, rule<Rule::strictInt>(38, &DM::getSupportAovCloud, &M::supportAovCloud)},
      {39, rule<Rule::copy>(39, &DM::getSupportRtspTls, &M::supportAlexa)},
      {40, rule<Rule::copy>(40, &DM::getcacheDeviceSupportPixelShift, &M::support_pixel_shift)},
      {41, rule<Rule::toIntOrNone>(41, &DM::getcacheDevicePixel, &M::pixel)},
      {42, rule<Rule::toIntOrNone>(42, &DM::getcacheDeviceSnapPixel, &M::snapPixel)},
      {43, rule<Rule::copy>(43, &DM::getExternWifi, &M::externwifi)},
      {44,
       [](RestoreContext& c) {
         if (const auto plain = c.devices.getPlainTextPassword(c.id); plain && !plain->empty())
           c.model->plainTextPassword.set(*plain);
       }},
      {45,
       [](RestoreContext& c) {
         // The device is shared when the text is not empty and differs from the user's id. For
         // user "7" the text "9" means shared, while "7" and an empty text mean not shared. Row 95
         // relies on the result.
         const std::string& check = c.entry.doubleCheck;
         putAlways(c.model->doubleCheck, device::parseWholeNumber(check));
         c.model->isSharedDevice.set(!check.empty() && check != c.uid);
       }},
      {46,
       [](RestoreContext& c) {
         // A stored answer is final and is not compared with the network type.
         if (const auto sim = c.devices.getSupportSimCard(c.id)) {
           c.model->isSupportSIMCard.set(numberOrZero(sim) > 0);
           return;
         }
         // With nothing stored, either mobile mode type or the model text "4G" means a SIM card.
         // The guess is saved as "1" or "0", so the next run takes the stored branch above.
         const auto mode = c.entry.modeType();
         const bool mobile = mode == device::SupportModeType::MOBILE_LONG_NETWORK ||
                             mode == device::SupportModeType::MOBILE_NETWORK ||
                             c.entry.model == std::optional<std::string>("4G");
         c.model->isSupportSIMCard.set(mobile);
         (void)c.devices.saveSupportSimCard(c.id, mobile ? "1" : "0");
       }},
      {47, rule<Rule::always>(47, &DM::getSupportPresetAuto, &M::isSupportPresetAuto)},
      {48, rule<Rule::always>(48, &DM::getSupportPresetCruise, &M::isSupportPresetCruise)},
      {49,
       [](RestoreContext& c) {
         c.model->isSupportBattery.set(c.entry.modeType() != device::SupportModeType::MOBILE_LONG_NETWORK);
       }},
      {50, rule<Rule::copy>(50, &DM::getSupportPinInPic, &M::supportPinInPic)},
      {51, rule<Rule::copy>(51, &DM::getSupportSplitScreen, &M::splitScreen)},
      {52, rule<Rule::copy>(52, &DM::getSupportMutilSensorStream, &M::supportMutilSensorStream)},
      {53, rule<Rule::equals1>(53, &DM::getsupportBinocularMutil, &M::supportBinocularMutil)},
      {54,
       [](RestoreContext& c) {
         // "0" is the one text that gives false; any other stored text, whatever version it names,
         // counts as support.
         if (const auto echo = c.devices.getDeviceCurrentEchoCancellation(c.id))
           c.model->isSupportEchoCancellationVer.set(*echo != "0");
       }},
      {55, rule<Rule::above0>(55, &DM::getSupportWiFi, &M::isSupportWifi)},
      {56, rule<Rule::above0>(56, &DM::getSupportFireSmoke, &M::supportFireSmoke)},
      {57, rule<Rule::copy>(57, &DM::getCachSupportRecordTypeSeach, &M::supportRecordTypeSeach)},
      {58, rule<Rule::copy>(58, &DM::getFireSmokeVersion, &M::fireSmokeVersion)},
      {59,
       [](RestoreContext& c) {
         putAlways(c.model->modelType, c.entry.model);
         // No list or an empty one keeps the model's present push settings. Otherwise the list is
         // replaced as a whole, without the items that cannot be parsed.
         if (!c.entry.push_config.is_array() || c.entry.push_config.empty()) return;
         std::vector<std::shared_ptr<PushConfigModel>> configs;
         for (const auto& item : c.entry.push_config)
           if (auto config = PushConfigModel::fromJson(item)) configs.push_back(std::make_shared<PushConfigModel>(*config));
         c.model->pushConfig = std::move(configs);
       }},
      {60, rule<Rule::strictInt>(60, &DM::getSuportManualZoom, &M::supportManualZoom)},
      {61,
       [](RestoreContext& c) {
         // One of the three conditions is enough. They read what rows 50, 52 and 53 restored, so
         // this row must follow them; when none holds, the name mark field is not touched.
         const DeviceModel& m = *c.model;
         if (m.supportMutilSensorStream.value() >= 1 || m.supportPinInPic.value() == std::optional<int64_t>(1) ||
             m.supportBinocularMutil.value() == std::optional<bool>(true))
           c.model->isDisplayNameMark.set(c.devices.getNameWaterMark(
               c.id, m.supportBinocularMutil.value().value_or(false), c.uid));
       }},
      {62, [](RestoreContext& c) { c.model->isTrackingStrShow.set(c.devices.getTrackingStrShow(c.uid)); }},
      {63, rule<Rule::toIntOrNone>(63, &DM::getLinkStatus, &M::linkStatus)},
      {64, rule<Rule::always>(64, &DM::getSupportNightLight, &M::isSupportNightLight)},
      {65,
       [](RestoreContext& c) {
         const auto mode = c.devices.getAiDetectMode(c.id);
         if (!mode) return;
         const auto n = number(mode);
         // The bad number is logged and the row ends before either the mode or the detection flags
         // are changed.
         if (!n) return logBadNumber(65, c);
         c.model->aiDetectMode.set(*n);
         aiDetectBits(*c.model, *n);
       }},
      {66,
       [](RestoreContext& c) {
         const auto type = c.devices.getSupportAiType(c.id);
         if (!type) return;
         const auto n = number(type);
         if (!n) return logBadNumber(66, c);
         c.model->supportAIType.set(*n);
         // Only the lowest bit is looked at here: 1 and 3 turn the detection on, while 2 leaves
         // the flag as it was.
         if (*n & 1) c.model->isSupportElectricBicycleDetect.set(true);
       }},
      {67,
       [](RestoreContext& c) {
         // An unknown card is looked up with an empty CCID, so the stored entry belongs to the
         // pair of device and card and not to the device alone.
         const std::string ccid = c.model->simCardCcid.value().value_or("");
         if (!c.devices.getCacheSimCardUnknowGeneral(c.id, ccid)) return;
         c.model->simCardUnknown.set(true);
         const auto organization = c.devices.getcacheSimCardOrganization(c.id, ccid);
         // A stored organization is not applied here; the row only resets the field to none when
         // the store has no name for it.
         if (!organization || organization->empty()) c.model->simCardOrganization.set(SimCardOrganization::none);
       }},
      {68,
       [](RestoreContext& c) {
         const auto version = c.devices.getDeviceCurrentSystemVersion(c.id);
         if (!version) return;
         c.model->currentSystemVer.set(*version);
         // Only ever turns video calls on. Row 69 does the same for a device with a screen, so
         // either reason is enough and neither takes back the other's result.
         if (videoCallVersion(*version)) c.model->isSupportVideoCall.set(true);
       }},
      {69,
       [](RestoreContext& c) {
         const bool screen = c.devices.getDeviceHaveScreen(c.id).value_or(false);
         c.model->isHaveScreen.set(screen);
         if (screen) c.model->isSupportVideoCall.set(true);
       }},
      {70,
       [](RestoreContext& c) {
         // Unknown low-power support ends the row just like false, so a device that row 9 still
         // has to ask is left out of this run.
         if (c.model->isSupportLowPower.value() != std::optional<bool>(true)) return;
         const auto country = c.devices.getUserSelectedCountryCode();
         const auto region = c.devices.getRegionByCode();
         // The row goes on when any one of the three values matches; it ends only if all of them
         // differ.
         if (country != "840" && country != "124" && region != "4") return;
         if (c.devices.getSupportBirdRecognition(c.id) == 1) c.model->isSupportBirdDetect.set(true);
       }},
      {71, rule<Rule::strictInt>(71, &DM::getDevSensorNum, &M::devSensorNum)},
      {72,
       [](RestoreContext& c) {
         const auto sleepTime = c.devices.getVideoCallScreenSleepTime(c.id);
         const auto sleepFlag = c.devices.getVideoCallScreenSleepFlag(c.id);
         const auto brightness = c.devices.getVideoCallScreenBrightness(c.id);
         const auto screenMode = c.devices.getVideoCallScreenMode(c.id);
         const auto theme = c.devices.getVideoCallScreenTheme(c.id);
         DeviceModel& m = *c.model;
         // The four settings are applied independently, each only if stored. The theme below is
         // handed on even when absent.
         if (sleepTime) put(m.videoCallScreenSleepTime, *sleepTime);
         if (sleepFlag) put(m.videoCallScreenSleepFlag, *sleepFlag);
         if (brightness) put(m.videoCallScreenBrightness, *brightness);
         if (screenMode) put(m.videoCallScreenMode, *screenMode);
         putAlways(m.videoCallScreenTheme, theme);
       }},
      {73,
       [](RestoreContext& c) {
         // An absent value counts as 0, so the support flag is written in every case, to false if
         // nothing is stored.
         const bool twelve = c.devices.getSupportOsd12hourMode(c.id).value_or(0) > 0;
         c.model->isSupport12Mode.set(twelve);
         if (!twelve) return;
         // The stored mode is set first so that there is a value at once, also for a device that
         // is not connected; a connected one is then asked for its current mode.
         c.model->osd12hourMode.set(c.devices.getOsd12hourMode(c.id).value_or(0));
         if (c.model->connectState.value() == DeviceConnectState::connected)
           withSettings([&](IDeviceSettingProvider& s) { core::launch(s.get12HourMode(c.model), "get12HourMode"); });
       }},
      {74, rule<Rule::always>(74, &DM::getSupportPanoramaShow, &M::isSupportPanoramaShow)},
      {75, rule<Rule::always>(75, &DM::getSupportAov, &M::isSupportAov)},
      {76, rule<Rule::always>(76, &DM::getSupportOsdAdjustment, &M::supportOsdAdjustment)},
      {77, rule<Rule::always>(77, &DM::getSupportOneTouchCall, &M::isSupportOneTouchCall)},
      {78, rule<Rule::always>(78, &DM::getSupportBlackLightMode, &M::isSupportBlackLightMode)},
      {79, rule<Rule::always>(79, &DM::getSupportSmartLamp, &M::isSupportSmartLamp)},
      {80, rule<Rule::always>(80, &DM::getSupportBirdTraining, &M::isSupportBirdTraining)},
      {81,
       [](RestoreContext& c) {
         const auto multi = c.devices.getSupportMultiMotor(c.id);
         if (!multi) return;
         // Flag and number come from the same text: "2" gives true and 2. The values of the second
         // and third motor are read only for a device with a stored multi-motor entry, and each is
         // skipped on its own if absent.
         c.model->isSupportMultiMotor.set(numberOrZero(multi) > 0);
         putAlways(c.model->supportMultiMotor, number(multi));
         if (const auto second = c.devices.getSecondMotorNoVertical(c.id))
           putAlways(c.model->secondMotorNoVertical, number(second));
         if (const auto third = c.devices.getThirdMotorNoVertical(c.id))
           putAlways(c.model->thirdMotorNoVertical, number(third));
       }},
      {82, rule<Rule::toInt>(82, &DM::getSupportSmokeAdcSensor, &M::supportSmokeAdcSensor)},
      {83, rule<Rule::always>(83, &DM::getIsSupportBlue, &M::ble_support)},
      {84, rule<Rule::above0>(84, &DM::getIsSupportCallKey, &M::isSupportCallKey)},
      {85, rule<Rule::above0>(85, &DM::getIsSupportSingleMotor, &M::isSupportSingleMotor)},
      {86, rule<Rule::copy>(86, &DM::getScreenOrientation, &M::screenOrientation)},
      {87, rule<Rule::copy>(87, &DM::getIsSupportVirtualOne, &M::supportVirtualOne)},
      {88, rule<Rule::above0>(88, &DM::getIsSupportScreenTheme, &M::isSupportScreenTheme)},
      {89, rule<Rule::copy>(89, &DM::getSupportOnlineGuard, &M::isSupportOnlineGuard)},
      {90, rule<Rule::copy>(90, &DM::getSupportMultiPtzCenter, &M::supportMultiPtzCenter)},
      {91, rule<Rule::copy>(91, &DM::getSupportRgbLed, &M::supportRgbLed)},
      {92,
       [](RestoreContext& c) {
         const auto stitch = c.devices.getSupportDualSensorStitch(c.id);
         if (!stitch) return;
         c.model->supportDualSensorStitch.set(*stitch);
         // A stitch value of 1 replaces the stream value that row 52 restored, so this row has to
         // stay behind it.
         if (*stitch == 1) c.model->supportMutilSensorStream.set(1);
       }},
      {93, rule<Rule::copy>(93, &DM::getSupportNewAov, &M::supportNewAov)},
      {94, rule<Rule::copy>(94, &DM::getAovLpcThreshold, &M::aovLpcThreshold)},
      {95,
       [](RestoreContext& c) {
         // Row 45 must have run, as it decides who is shared. On a shared device the stored alarm
         // support is ignored and the field keeps its value.
         if (c.model->isSharedDevice.value() == std::optional<bool>(true)) return;
         if (const auto alarm = c.devices.getSupportTelephoneAlarm(c.id)) c.model->isSupportTelephoneAlarm.set(*alarm);
       }},
      {96, rule<Rule::always>(96, &DM::getSupportWorkModePlan, &M::supportWorkModePlan)},
      {97, rule<Rule::copy>(97, &DM::getSupportAovModePlan, &M::supportAovModePlan)},
      {98,
       [](RestoreContext& c) {
         const auto ai = c.devices.getSupportAIAlarm(c.id);
         if (!ai) return;
         c.model->isSupportAIAlarm.set(*ai);
         // The package's remaining days and status are not read for a device without the AI alarm,
         // so those fields then keep what they had.
         if (!*ai) return;
         c.model->aiAlarmRemainingDays.set(c.devices.getAIAlarmPackageRemainingDays(c.id));
         c.model->aiAlarmPackageStatus.set(c.devices.getAIAlarmPackageStatus(c.id));
       }},
      {99,
       [](RestoreContext& c) {
         // Reads the store only while the field is not yet set; after that, later runs leave both
         // the support value and the current mode alone.
         if (c.model->supportWorkModeV2) return;
         c.model->supportWorkModeV2 = c.devices.getSupportWorkModeV2Value(c.id);
         putAlways(c.model->currWorkModeV2, c.devices.getCurrWorkModeV2(c.id));
       }},
      {100,
       [](RestoreContext& c) {
         if (const auto text = stores::ConfigManager::getInstance().getYunYingDeviceConfigData(c.id))
           c.provider.serviceParts().loadYunYingConfigInfo(*text);
       }},
      {101, rule<Rule::equals1>(101, &DM::getSupportRecordSmartMode, &M::isSupportSmartVideoRecordingMode)},
      {102, rule<Rule::copy>(102, &DM::getTfShowType, &M::tfShowType)},
      {103, rule<Rule::copy>(103, &DM::getDeviceHiCPU, &M::isHI)},
      {104, rule<Rule::copy>(104, &DM::getSupportAiDetection, &M::supportAIDetection)},
      {105,
       [](RestoreContext& c) {
         const auto three = c.devices.getSupportThreeSensorBinocular(c.id);
         if (!three) return;
         c.model->supportThreeSensorBinocular.set(*three);
         // The player choice depends on the first value: if that is not stored, this one is not
         // even read.
         if (const auto player = c.devices.getThreeSensorBinocularThreePlayer(c.id))
           c.model->isThreeSensorBinocularThreePlayer.set(*player);
       }},
      {106,
       [](RestoreContext& c) {
         // An absent category becomes -1, which matches none of the three kinds, so no flag
         // changes. The flags are only turned on: a changed category does not clear the earlier
         // one.
         const int64_t category = c.devices.getDeviceCategory(c.id).value_or(-1);
         if (category == 0) c.model->isSupportBirdDetect.set(true);
         if (category == 1) {
           c.model->isAiCarDevice.set(true);
           core::launch(c.provider.serviceParts().dealAiCarDevice(c.model), "dealAiCarDevice");
         }
         if (category != 2) return;
         c.model->isPetFeederDevice.set(true);
         if (auto* pets = core::tryFind<IPetProvider>()) core::launch(pets->onFeederDeviceLoad(c.model), "onFeederDeviceLoad");
         // The feeder is asked when either the child lock or the light state is absent, since one
         // query is launched for both.
         if (!c.devices.getFeederChildLockStatusValue(c.id) || !c.devices.getFeederLedStatusValue(c.id))
           withSettings([&](IDeviceSettingProvider& s) { core::launch(s.getFeederParam(c.model), "getFeederParam"); });
       }},
      {107,
       [](RestoreContext& c) {
         // A stored -1 is treated like no value at all, so it never reaches the field. Rows 109,
         // 110, 111 and 120 keep to the same rule.
         if (const auto chat = c.devices.getDeviceSupportAiChat(c.id); chat && *chat != -1) c.model->aiChart.set(*chat);
       }},
      {108,
       [](RestoreContext& c) {
         const auto text = c.devices.getDeviceAgentJson(c.id).value_or("");
         if (text.empty()) return;
         const auto json = core::json::parseBounded(text, 32);
         // Text that cannot be parsed, or that the agent model refuses, leaves the present agent
         // in place without a log line.
         if (!json) return;
         if (auto agent = AiAgentModel::fromJson(*json)) c.model->aiAgentModel.set(std::make_shared<AiAgentModel>(*agent));
       }},
      {109,
       [](RestoreContext& c) {
         if (const auto v = c.devices.getDeviceSupportMorePTZ(c.id); v && *v != -1) c.model->moreControl.set(*v);
       }},
      {110,
       [](RestoreContext& c) {
         if (const auto v = c.devices.getDeviceSupportPTZ(c.id); v && *v != -1) c.model->aiPTZ.set(*v);
       }},
      {111,
       [](RestoreContext& c) {
         const auto action = c.devices.getDeviceSupportAction(c.id);
         if (!action || *action == -1) return;
         // The water flag is set in the same step, which is why the table has no row 112 and goes
         // from 111 to 113. An absent flag becomes false.
         c.model->aiActionType.set(*action);
         // Row 112 reads the water flag only for devices with an action type.
         c.model->aiFucWater.set(c.devices.getDeviceSupporWater(c.id).value_or(false));
       }},
      {113, rule<Rule::always>(113, &DM::getDeviceSupportCarLight, &M::aiFucLight)},
      {114, rule<Rule::always>(114, &DM::getDeviceRegionValue, &M::regionValue)},
      {115,
       [](RestoreContext& c) {
         // Must come before rows 117 and 119, which look for "DP9V" in this text. The language is
         // asked only while the model has none, so a known one is not requested again.
         putAlways(c.model->product_type, c.devices.getDeviceProductionTypeValue(c.id));
         if (c.model->product_type.value().find("DP9V-TULMOKA") != std::string::npos &&
             c.model->aiDeviceLanguage.value().empty())
           deviceTypeLanguage(c.model);
       }},
      {116, rule<Rule::always>(116, &DM::getDeviceFactoryNameValue, &M::factory_name)},
      {117,
       [](RestoreContext& c) {
         if (c.model->product_type.value().find("DP9V") == std::string::npos) return;
         // Absent and -1 are one case: both ask the device and leave the mode unset until it
         // answers. Any other number, 0 included, is taken as it is.
         const int64_t value = c.devices.getAiDeviceModeTypeValue(c.id).value_or(-1);
         if (value == -1)
           agentMode(c);
         else
           c.model->aiDeviceMode.set(value);
       }},
      {118,
       [](RestoreContext& c) {
         if (const auto app = c.devices.getAiDeviceAppIdValue(c.id); app && !app->empty()) c.model->app_id.set(*app);
       }},
      {119,
       [](RestoreContext& c) {
         if (c.model->product_type.value().find("DP9V") == std::string::npos) return;
         // Decided separately from row 117: a device may have a stored mode but no language, and
         // then only this row asks.
         const int64_t value = c.devices.getAiDeviceLanguageValue(c.id).value_or(-1);
         if (value == -1)
           agentMode(c);
         else
           c.model->welcomeLanguageChanged.set(value);
       }},
      {120,
       [](RestoreContext& c) {
         if (const auto v = c.devices.getDeviceSupportControlType(c.id); v && *v != -1) c.model->userSelectControl.set(*v);
       }},
      {121,
       [](RestoreContext& c) {
         // The card type is stored per user and device, so without a user id there is no entry to
         // look for. A device without a feeder model is passed over too.
         if (c.uid.empty()) return;
         if (const auto& feeder = c.model->petFeederRxModel.value())
           feeder->cardType.set(c.devices.getDeviceCardFeedType(c.uid, c.id));
       }},
      {122, rule<Rule::copy>(122, &DM::getSupportNewVoicePrompt, &M::supportNewVoicePrompt)},
  };
  return table;
}

}  // namespace restore_table


// Runs the rows whose numbers lie between first and last, both included, in table order. A call
// with 45 and 48 runs four rows; one with 112 and 112 runs none. A caller that splits the table
// must keep the parts in ascending order, as rows read fields set by lower ones. Queries launched
// by the rows are not awaited and may still be open on return.
void runRestoreRows(int first, int last, RestoreContext& context) {
  for (const restore_table::Row& row : restore_table::rows())
    if (row.no >= first && row.no <= last) row.apply(context);
}

}  // namespace model
