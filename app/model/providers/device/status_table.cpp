// The status field table: rows 1 to 142, in order (their builders and special rules:
// status_rules.h).
#include "model/providers/device/status_table.h"

#include <cmath>
#include <functional>
#include <vector>

#include "core/coro.h"
#include "core/service_locator.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/factory_command.h"
#include "device/records/param_result.h"
#include "device/records/status_result.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/providers/device/device_provider.h"
#include "model/providers/device/field_rules.h"
#include "model/providers/device/status_rules.h"
#include "model/records/small_feature_models.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "stores/device_manager.h"

namespace model {

const std::string& StatusContext::mid() const { return model->id; }

namespace status_table {

struct Row {
  int no;
  Apply apply;
};

const std::vector<Row>& rows() {
  using M = DeviceModel;
  using DM = stores::DeviceManager;
  static const std::vector<Row> table = {
      {1, [](StatusContext& c) { c.model->mac.set(c.reply.mac.value_or("")); }},
      {2,
       [](StatusContext& c) {
         c.model->currentSystemVer.set(c.reply.sys_ver);
         if (c.reply.sys_ver) (void)c.devices.setDeviceCurrentSystemVersion(c.sid, c.reply.sys_ver);
       }},
      {3,
       [](StatusContext& c) {
         if (!c.channel) c.model->isSupportBattery.set(c.reply.batteryRate.has_value());
       }},
      {4, copyRow(&R::support_vuid, &M::supportVuid)},
      {5,
       [](StatusContext& c) {
         if (c.reply.support_low_automode) c.model->supportLowAutoMode.set(numberOrZero(c.reply.support_low_automode) == 1);
       }},
      {6,
       [](StatusContext& c) {
         if (!c.reply.support_new_voice_prompt) return;
         c.model->supportNewVoicePrompt.set(isOne(c.reply.support_new_voice_prompt));
         (void)c.devices.setSupportNewVoicePrompt(c.sid, isOne(c.reply.support_new_voice_prompt));
       }},
      {7,
       [](StatusContext& c) {
         if (c.channel) return;
         c.model->batteryRate.set(number(c.reply.batteryRate));
         if (c.model->batteryRate.value()) (void)c.devices.setBatteryPowerValue(c.sid, c.reply.batteryRate);
       }},
      {8,
       [](StatusContext& c) {
         c.model->isCharge.set(c.reply.isCharge ? std::optional<bool>(numberOrZero(c.reply.isCharge) == 1) : std::nullopt);
       }},
      {9,
       [](StatusContext& c) {
         const bool wifi = c.reply.haveWifi && numberOrZero(c.reply.haveWifi) == 1;
         c.model->isSupportWifi.set(wifi);
         (void)c.devices.setSupportWiFi(c.sid, wifi ? 1 : 0);
       }},
      {10,
       [](StatusContext& c) {
         if (c.reply.sdstatus) {
           c.model->tfCardStatus.set(c.reply.sdstatus);
           (void)c.devices.setDeviceTfStatus(c.sid, c.reply.sdstatus);
         } else {
           c.model->tfCardStatus.set(c.devices.getDeviceTfStatus(c.sid));
         }
       }},
      {11,
       [](StatusContext& c) {
         if (!c.reply.haveMotor) return;
         c.model->haveMotor.set(*c.reply.haveMotor != "0");
         if (c.channel && c.model->chnCurrentSensor != 0) c.model->haveMotor.set(false);
       }},
      {12, [](StatusContext& c) { c.model->timeOSD.set(isOne(c.reply.osdenable)); }},
      {13,
       [](StatusContext& c) {
         const auto n = number(c.reply.support_led_hidden_mode);
         c.model->isSupportledLight.set(n.has_value() && *n != 0);
       }},
      {14, lowPowerRule},
      {15,
       [](StatusContext& c) {
         const int64_t n = numberOrZero(c.reply.support_low_power);
         c.model->isSupportDeepLowPower.set(n == 3 || n == 4 || n == 7 || n == 8);
         c.model->supportLowPower.set(n);
       }},
      {16,
       [](StatusContext& c) {
         c.model->support_osd_adjustment.set(c.reply.support_osd_adjustment ? number(c.reply.support_osd_adjustment)
                                                                            : std::optional<int64_t>(0));
       }},
      {17,
       [](StatusContext& c) {
         const int64_t n = numberOrZero(c.reply.support_low_power);
         const Text& switchText = c.reply.support_mode_switch;
         const int64_t m = numberOrZero(switchText);
         if ((n == 0 && m == 1) || (n != 0 && (!switchText || m != 0))) c.model->isSupportDVmode.set(true);
       }},
      {18,
       [](StatusContext& c) {
         if (const auto low = c.model->isSupportLowPower.value()) (void)c.devices.setSupportLowpower(c.mid(), oneZero(*low));
       }},
      {19,
       [](StatusContext& c) {
         if (!c.reply.haveMotor) return;
         c.model->haveMotorValue.set(*c.reply.haveMotor);
         (void)c.devices.setSupportMotor(c.mid(), c.reply.haveMotor);
       }},
      {20,
       [](StatusContext& c) {
         if (c.reply.hardwareTestFunc) (void)c.devices.setHardwareTestFunc(c.mid(), c.reply.hardwareTestFunc);
       }},
      {21, [](StatusContext& c) { hardwareBits(*c.model, numberOrZero(c.reply.hardwareTestFunc)); }},
      {22,
       [](StatusContext& c) {
         if (!c.reply.haveHorn) return;
         c.model->haveHorn.set(isOne(c.reply.haveHorn));
         (void)c.devices.setSupportHorn(c.mid(), oneZero(c.model->haveHorn.value()));
       }},
      {23,
       [](StatusContext& c) {
         if (!c.reply.haveMic) return;
         c.model->haveMic.set(isOne(c.reply.haveMic));
         (void)c.devices.setSupportMic(c.mid(), oneZero(c.model->haveMic.value()));
       }},
      {24,
       [](StatusContext& c) {
         if (!c.reply.support_5d_virtual) return;
         c.model->support5dVirtual.set(number(c.reply.support_5d_virtual));
         (void)c.devices.setSupport5dVirtual(c.mid(), c.model->support5dVirtual.value());
       }},
      {25,
       [](StatusContext& c) {
         if (!c.reply.debounce_support) return;
         c.model->supportDebounce.set(number(c.reply.debounce_support));
         (void)c.devices.setSupportDebounce(c.mid(), c.model->supportDebounce.value());
       }},
      {26,
       [](StatusContext& c) {
         if (!c.reply.haveDoorBell) return;
         c.model->modelType.set(std::string("ZLM7"));
         c.model->haveDoorBell.set(c.reply.haveDoorBell);
       }},
      {27, intOrNoneRow(&R::suport_wakeup_correction, &M::suportWakeupCorrection)},
      {28, intOrNoneRow(&R::support_Pir_Distance_Adjust, &M::supportPirDistanceAdjust)},
      {29,
       [](StatusContext& c) {
         // Channel replies applied under the channel's id have no session of their own.
         if (c.model->isSupportCloud.value() == std::optional<bool>(true) || c.sid != c.session.id) return;
         if (device::CameraDevice* camera = cameraOf(c))
           if (auto session = device::CameraDevice::sessionInTable(camera->id); session.get() == camera)
             core::launch(askCloudSupport(session, c.model), "cloud support query");
       }},
      {30,
       [](StatusContext& c) {
         if (!c.reply.support_4G_module || *c.reply.support_4G_module == "0") return;
         if (c.sid == c.session.id) {
           const auto listener = c.provider.mobileListener();
           c.session.removeListener(listener);
           c.session.addListener(listener);
         }
         c.model->isSupportSIMCard.set(true);
         (void)c.devices.saveSupportSimCard(c.mid(), "1");
       }},
      {31,
       [](StatusContext& c) {
         if (const auto n = strict(31, c, c.reply.support_aov_record)) {
           c.model->supportAovRecord.set(*n);
           (void)c.devices.setSupportAovRecord(c.mid(), *n);
         }
       }},
      {32, intRow(&R::support_PeopleDetection, &M::supportPeopleDetection)},
      {33, intRow(&R::support_cryDetect, &M::supportCryDetect)},
      {34, intStoreTextRow(&R::support_motionArea, &M::supportMotionArea, &DM::setSupportMotionArea)},
      {35, intRow(&R::support_departDetect, &M::supportDepartDetect)},
      {36, intStoreTextRow(&R::support_humanDetect, &M::supportHumanDetect, &DM::setSupportHumanDetect)},
      {37, intStoreTextRow(&R::support_humanoidFrame, &M::supportHumanoidFrame, &DM::setSupportHumanoidFrame)},
      {38, intStoreTextRow(&R::support_new_heartbeat, &M::supportNewHeartbeat, &DM::setSupportNewHeartbeat)},
      {39, intStoreTextRow(&R::support_humanoid_zoom, &M::supportHumanoidZoom, &DM::setSupportHumanoidZoom)},
      {40, intRow(&R::support_Face_Recognition, &M::supportFaceRecognition)},
      {41, intRow(&R::support_voiceTypedef, &M::supportVoiceTypedef)},
      {42, intRow(&R::support_smokeDetect, &M::supportSmokeDetect)},
      {43, copyRow(&R::support_Plaintext_Pwd, &M::support_Plaintext_Pwd)},
      {44, copyRow(&R::ExUserSwitch, &M::ExUserSwitch)},
      {45, copyRow(&R::DualAuthentication, &M::DualAuthentication)},
      {46, copyRow(&R::support_h264_h265_shift, &M::support_h264_h265_shift)},
      {47, copyStoreTextRow(&R::support_pixel_shift, &M::support_pixel_shift, &DM::setcacheDeviceSupportPixelShift)},
      {48, intRow(&R::support_pir_level, &M::support_pir_level)},
      {49, intRow(&R::support_focus, &M::support_focus)},
      {50, copyStoreTextRow(&R::aov_interval, &M::aovIntervals, &DM::setAovIntervals)},
      {51, intRow(&R::MaxZoomMultiple, &M::MaxZoomMultiple)},
      {52,
       [](StatusContext& c) {
         if (const Text& zoom = c.reply.CurZoomMultiple) {
           bool ok = false;
           const double value = QString::fromStdString(*zoom).trimmed().toDouble(&ok);
           c.model->CurZoomMultiple.set(ok && std::isfinite(value) && std::fabs(value) < 9.0e18
                                            ? std::optional<int64_t>(static_cast<int64_t>(std::trunc(value)))
                                            : std::nullopt);
         } else if (c.reply.support_focus && !c.reply.MaxZoomMultiple) {
           if (const auto stored = c.devices.getOpticalZoom(c.mid())) c.model->CurZoomMultiple.set(*stored);
         }
       }},
      {53, intStoreTextRow(&R::support_privacy_pos, &M::support_privacy_pos, &DM::setSupportPrivacyPos)},
      {54, intRow(&R::support_full_color_night_vision_mode, &M::support_full_color_night_vision_mode)},
      {55, intStoreTextRow(&R::support_Remote_PowerOnOff_Switch, &M::support_Remote_PowerOnOff_Switch,
                           &DM::setSupportRemotePowerSwitch)},
      {56,
       [](StatusContext& c) {
         if (!c.reply.support_preset_auto) return;
         c.model->isSupportPresetAuto.set(isOne(c.reply.support_preset_auto));
         (void)c.devices.configSupportPresetAuto(c.mid(), c.model->isSupportPresetAuto.value());
       }},
      {57,
       [](StatusContext& c) {
         if (!c.reply.support_presetCruise) return;
         c.model->isSupportPresetCruise.set(isOne(c.reply.support_presetCruise));
         (void)c.devices.configSupportPresetCruise(c.mid(), c.model->isSupportPresetCruise.value());
       }},
      {58, intStoreTextRow(&R::support_WiFi_Enhanced_Mode, &M::support_WiFi_Enhanced_Mode, &DM::setSupportWiFiEnhance)},
      {59, copyStoreTextRow(&R::externwifi, &M::externwifi, &DM::configExternWifi)},
      {60,
       [](StatusContext& c) {
         const bool low = c.model->isSupportLowPower.value() == std::optional<bool>(true);
         if (c.model->supportHumanDetect.value() > 0 && !low && c.model->supportAI.value() != 1) {
           c.model->supportAI.set(1);
           (void)c.devices.setSupportAi(c.mid(), "1");
         }
         if (c.model->supportAI.value() == 1 && low) {
           c.model->supportAI.set(0);
           (void)c.devices.setSupportAi(c.mid(), "0");
         }
       }},
      {61,
       [](StatusContext& c) {
         if (!c.reply.support_WhiteLed_Ctrl) return;
         c.model->support_WhiteLed_Ctrl.set(numberOrZero(c.reply.support_WhiteLed_Ctrl));
         c.model->whiteLedState.set(numberOrZero(c.reply.whiteledstate));
         (void)c.devices.setSupportWhiteLedCtrl(c.mid(), c.reply.support_WhiteLed_Ctrl);
       }},
      {62, intRow(&R::support_Smart_Electricity_Sleep, &M::supportSmartElectricitySleep)},
      {63, copyRow(&R::scm_version, &M::scmVersion)},
      {64, intStoreTextRow(&R::pixel, &M::pixel, &DM::setcacheDevicePixel)},
      {65, intRow(&R::support_SleepCheckInterval, &M::supportSleepCheckInterval)},
      {66, intRow(&R::support_LingerCheck, &M::supportLingerCheck)},
      {67,
       [](StatusContext& c) {
         if (!c.reply.support_ptz_guard) return;
         const int64_t guard = numberOrZero(c.reply.support_ptz_guard);
         c.model->support_ptz_guard.set(guard);
         (void)c.devices.setSupportPtzGuard(c.mid(), std::to_string(guard));
       }},
      {68, intRow(&R::support_tamper_setting, &M::supportTamperSetting)},
      {69, intRow(&R::support_record_resolution_switch, &M::supportRecordResolution)},
      {70,
       [](StatusContext& c) {
         if (c.reply.support_binocular && c.mid().find('_') == std::string::npos)
           c.model->supportBinocular.set(isOne(c.reply.support_binocular));
       }},
      {71,
       [](StatusContext& c) {
         if (!c.reply.support_binocular_mutil) return;
         c.model->supportBinocularMutil.set(isOne(c.reply.support_binocular_mutil));
         (void)c.devices.setsupportBinocularMutil(c.mid(), numberOrZero(c.reply.support_binocular_mutil));
       }},
      {72, intOrNoneRow(&R::support_micro_power, &M::supportMicroPower)},
      {73,
       [](StatusContext& c) {
         if (!c.reply.support_time_line) return;
         c.model->supportTimeLine.set(number(c.reply.support_time_line));
         (void)c.devices.setSupportTimeLine(c.mid(), c.reply.support_time_line);
       }},
      {74,
       [](StatusContext& c) {
         const auto& list = c.reply.binoculars;
         if (!list || list->empty()) return;
         c.model->binoculars.assign(list->begin(), list->end());
         // A zero first value gives no ratio: the zoom stays as it was.
         if (const auto zoom = ratio(list->back(), list->front())) c.model->binocularZoom.set(*zoom);
       }},
      {75,
       [](StatusContext& c) {
         if (!c.reply.support_rtspTls) return;
         c.model->supportAlexa.set(numberOrZero(c.reply.support_rtspTls) == 1);
         (void)c.devices.setSupportRtspTls(c.mid(), c.model->supportAlexa.value());
       }},
      {76, intRow(&R::support_new_low_power, &M::supportNewLowPower)},
      {77,
       [](StatusContext& c) {
         if (const auto n = strict(77, c, c.reply.support_presetRoi)) c.model->support_presetRoi.set(*n >= 1);
       }},
      {78,
       [](StatusContext& c) {
         if (!c.reply.wifi_signal_quality) return;
         c.model->wifi_signal_quality.set(c.reply.wifi_signal_quality);
         c.model->wifiSign.set(c.reply.wifi_signal_quality);
       }},
      {79,
       [](StatusContext& c) {
         if (!c.reply.preset_value) return;
         const auto p = number(c.reply.preset_value);
         if (p == c.model->presetValue.value()) return;
         if (!p) return logBadNumber(79, c, *c.reply.preset_value);
         c.model->presetValue.set(p);
         std::string bits;
         for (uint64_t value = static_cast<uint64_t>(*p); value; value >>= 1) bits.insert(bits.begin(), (value & 1) ? '1' : '0');
         if (bits.empty()) bits = "0";
         if (bits.size() < 16) bits.insert(0, 16 - bits.size(), '0');
         std::vector<std::string> positions;
         for (size_t i = 0; i < 5; ++i) positions.emplace_back(1, bits[i]);
         c.model->presetPositionList.assign(positions);
       }},
      {80,
       [](StatusContext& c) {
         if (!c.reply.watch_preset) return;
         const auto p = number(c.reply.watch_preset);
         if (p != c.model->watchPreset.value()) c.model->watchPreset.set(p);
       }},
      {81,
       [](StatusContext& c) {
         if (!c.reply.support_pininpic) return;
         const int64_t pin = numberOrZero(c.reply.support_pininpic);
         c.model->supportPinInPic.set(pin);
         (void)c.devices.setSupportPinInPic(c.mid(), pin);
       }},
      {82, multiSensorRule},
      {83,
       [](StatusContext& c) {
         if (!c.reply.EchoCancellationVer) return;
         c.model->isSupportEchoCancellationVer.set(number(c.reply.EchoCancellationVer).value_or(1) != 0);
         (void)c.devices.setDeviceCurrentEchoCancellation(c.mid(), c.reply.EchoCancellationVer);
       }},
      {84, copyRow(&R::preset_cruise_status, &M::presetCruiseStatus)},
      {85, copyRow(&R::preset_cruise_status_h, &M::presetCruiseStatusH)},
      {86, copyRow(&R::preset_cruise_status_v, &M::presetCruiseStatusV)},
      {87, copyRow(&R::center_status, &M::ptzAdjust)},
      {88, intRow(&R::pininpic_sensor, &M::pinInPicSensor)},
      {89, intRow(&R::support_auto_record_mode, &M::supportAutoRecordMode)},
      {90,
       [](StatusContext& c) {
         if (!c.reply.support_record_type_seach) return;
         const int64_t search = numberOrZero(c.reply.support_record_type_seach);
         c.model->supportRecordTypeSeach.set(search);
         (void)c.devices.setCachSupportRecordTypeSeach(c.mid(), search);
       }},
      {91,
       [](StatusContext& c) {
         const auto n = strict(91, c, c.reply.support_fire_smoke);
         if (!n) return;
         c.model->supportFireSmoke.set(*n > 0);
         (void)c.devices.setSupportFireSmoke(c.mid(), c.reply.support_fire_smoke);
       }},
      {92, copyStoreTextRow(&R::fire_smoke_version, &M::fireSmokeVersion, &DM::setFireSmokeVersion)},
      {93, intOrNoneRow(&R::preset_cruise_curpos, &M::currentCruisePosition)},
      {94,
       [](StatusContext& c) {
         if (!c.reply.gblinkage_enable) return;
         c.model->linkStatus.set(number(c.reply.gblinkage_enable));
         (void)c.devices.setLinkStatus(c.mid(), c.reply.gblinkage_enable);
       }},
      {95,
       [](StatusContext& c) {
         if (c.reply.sirenStatus) c.model->alarmSiren.set(isOne(c.reply.sirenStatus));
       }},
      {96,
       [](StatusContext& c) {
         const Text& t = c.reply.support_mode_AiDetect;
         if (!t) return;
         c.model->aiDetectMode.set(number(t));
         if (const auto bits = c.model->aiDetectMode.value())
           aiDetectBits(*c.model, *bits);
         else
           logBadNumber(96, c, *t);
         (void)c.devices.setAiDetectMode(c.mid(), t);
       }},
      {97,
       [](StatusContext& c) {
         const Text& t = c.reply.support_ai_type;
         if (!t) return;
         c.model->supportAIType.set(number(t));
         if (const auto bits = c.model->supportAIType.value()) {
           if (*bits & 1) c.model->isSupportElectricBicycleDetect.set(true);
         } else {
           logBadNumber(97, c, *t);
         }
         (void)c.devices.setSupportAiType(c.mid(), t);
       }},
      {98, intRow(&R::support_pure_white_light, &M::supportPureWhiteLight)},
      {99, intRow(&R::support_smart_uVcolor, &M::supportSmartuVcolor)},
      {100,
       [](StatusContext& c) {
         if (!c.reply.not_show_tf) return;
         c.model->notShowTF.set(numberOrZero(c.reply.not_show_tf) == 1);
         (void)c.devices.setDevNotShowTF(c.mid(), c.reply.not_show_tf);
       }},
      {101,
       [](StatusContext& c) {
         if (!c.reply.support_custom_logo_show) return;
         c.model->supportCustomLogoShow.set(numberOrZero(c.reply.support_custom_logo_show) == 1);
         (void)c.devices.setSupportCustomLogoShow(c.mid(), c.reply.support_custom_logo_show);
       }},
      {102,
       [](StatusContext& c) {
         const auto n = strict(102, c, c.reply.support_remote_poweroff);
         if (!n) return;
         c.model->supportRemotePowerOff.set(*n);
         if (*n == 1)
           withSettings([&](IDeviceSettingProvider& s) {
             core::launch(s.getContinuePowerSwitch(c.model), "getContinuePowerSwitch");
           });
         (void)c.devices.setSupportRemotePowerOff(c.mid(), c.reply.support_remote_poweroff);
       }},
      {103,
       [](StatusContext& c) {
         const auto n = strict(103, c, c.reply.support_aov_cloud);
         if (!n) return;
         c.model->supportAovCloud.set(*n);
         (void)c.devices.setSupportAovCloud(c.mid(), c.reply.support_aov_cloud);
       }},
      {104, intRow(&R::support_fix_sensor, &M::supportFixSensor)},
      {105, copyRow(&R::start_or_stop_record_status, &M::startOrStopRecordStatus)},
      {106,
       [](StatusContext& c) {
         if (!c.reply.binocular_value) return;
         const int64_t value = numberOrZero(c.reply.binocular_value);
         c.model->currentBinocularValue.set(value);
         c.model->manualZoomCameraIndex.set(value);
       }},
      {107,
       [](StatusContext& c) {
         if (const auto n = strict(107, c, c.reply.sd_first_use)) c.model->isSDCardFirstUse.set(*n > 0);
       }},
      {108,
       [](StatusContext& c) {
         const auto n = strict(108, c, c.reply.dev_sensor_num);
         if (!n) return;
         c.model->devSensorNum.set(*n);
         (void)c.devices.setDevSensorNum(c.mid(), c.reply.dev_sensor_num);
       }},
      {109,
       [](StatusContext& c) {
         if (!c.reply.support_manual_zoom) return;
         DeviceModel& m = *c.model;
         if (const auto n = strict(109, c, c.reply.support_manual_zoom)) m.supportManualZoom.set(*n);
         if (const auto zero = strict(109, c, c.reply.manual_zoom_0)) m.manualZoomZero.set(*zero);
         if (const auto one = strict(109, c, c.reply.manual_zoom_1)) m.manualZoomOne.set(*one);
         const int64_t zero = m.manualZoomZero.value();
         const int64_t one = m.manualZoomOne.value();
         m.binoculars = {one, zero};
         // A zero smaller value gives no ratio: the zoom stays as it was.
         if (const auto zoom = ratio(std::max(zero, one), std::min(zero, one))) m.binocularZoomManual.set(*zoom);
         (void)c.devices.setSuportManualZoom(c.mid(), c.reply.support_manual_zoom);
       }},
      {110,
       [](StatusContext& c) {
         if (const auto& version = c.model->currentSystemVer.value(); version && videoCallVersion(*version))
           c.model->isSupportVideoCall.set(true);
       }},
      {111,
       [](StatusContext& c) {
         if (!c.reply.have_screen) return;
         const bool screen = isOne(c.reply.have_screen);
         c.model->isHaveScreen.set(screen);
         if (screen) c.model->isSupportVideoCall.set(true);
         (void)c.devices.setDeviceHaveScreen(c.sid, screen);
       }},
      {112, birdRegion},
      {113,
       [](StatusContext& c) {
         if (!c.reply.nightlight) return;
         c.model->isSupportNightLight.set(isOne(c.reply.nightlight));
         c.model->whiteLedState.set(numberOrZero(c.reply.whiteledstate));
         (void)c.devices.setSupportNightLight(c.mid(), isOne(c.reply.nightlight));
       }},
      {114,
       [](StatusContext& c) {
         const auto n = strict(114, c, c.reply.panorama_show);
         if (!n) return;
         c.model->isSupportPanoramaShow.set(*n > 0);
         (void)c.devices.setSupportPanoramaShow(c.sid, *n > 0);
       }},
      {115,
       [](StatusContext& c) {
         if (!c.reply.support_osd_adjustment) return;
         const int64_t value = numberOrZero(c.reply.support_osd_adjustment);
         c.model->supportOsdAdjustment.set(value);
         (void)c.devices.setSupportOsdAdjustment(c.sid, value);
       }},
      {116,
       [](StatusContext& c) {
         if (!c.reply.support_one_touch_call) return;
         c.model->isSupportOneTouchCall.set(numberOrZero(c.reply.support_one_touch_call));
         (void)c.devices.setSupportOneTouchCall(c.sid, c.model->isSupportOneTouchCall.value());
       }},
      {117,
       [](StatusContext& c) {
         if (!c.reply.support_temperature_protection) return;
         const int64_t value = numberOrZero(c.reply.support_temperature_protection);
         c.model->isSupportTemperatureProtection.set(value);
         (void)c.devices.setSupportTemperatureProtection(c.sid, value);
       }},
      {118,
       [](StatusContext& c) {
         if (!c.reply.support_black_light_mode) return;
         c.model->isSupportBlackLightMode.set(numberOrZero(c.reply.support_black_light_mode) > 0);
         (void)c.devices.setSupportBlackLightMode(c.sid, c.model->isSupportBlackLightMode.value());
       }},
      {119,
       [](StatusContext& c) {
         if (!c.reply.support_bird_training) return;
         c.model->isSupportBirdTraining.set(numberOrZero(c.reply.support_bird_training) > 0);
         (void)c.devices.setSupportBirdTraining(c.sid, c.model->isSupportBirdTraining.value());
       }},
      {120,
       [](StatusContext& c) {
         if (!c.reply.lamp_remind) return;
         c.model->isSupportSmartLamp.set(true);
         c.model->lampRemind.set(numberOrZero(c.reply.lamp_remind));
         (void)c.devices.setSupportSmartLamp(c.sid, true);
       }},
      {121,
       [](StatusContext& c) {
         if (!c.reply.support_multi_motor) return;
         c.model->isSupportMultiMotor.set(numberOrZero(c.reply.support_multi_motor) > 0);
         c.model->supportMultiMotor.set(number(c.reply.support_multi_motor));
         (void)c.devices.setSupportMultiMotor(c.sid, c.reply.support_multi_motor);
         if (c.reply.second_motor_no_vertical) {
           c.model->secondMotorNoVertical.set(number(c.reply.second_motor_no_vertical));
           (void)c.devices.setSecondMotorNoVertical(c.sid, c.reply.second_motor_no_vertical);
         }
         if (c.reply.third_motor_no_vertical) {
           c.model->thirdMotorNoVertical.set(number(c.reply.third_motor_no_vertical));
           (void)c.devices.setThirdMotorNoVertical(c.sid, c.reply.third_motor_no_vertical);
         }
       }},
      {122,
       [](StatusContext& c) {
         if (!c.reply.support_manual_light) return;
         c.model->support_manual_light.set(c.reply.support_manual_light);
         (void)c.devices.setSupportManualLight(c.sid, c.reply.support_manual_light);
       }},
      {123,
       [](StatusContext& c) {
         if (!c.reply.ble_support) return;
         c.model->ble_support.set(*c.reply.ble_support);
         (void)c.devices.setIsSupportBlue(c.sid, *c.reply.ble_support);
       }},
      {124,
       [](StatusContext& c) {
         if (!c.reply.support_call_key) return;
         c.model->isSupportCallKey.set(numberOrZero(c.reply.support_call_key) > 0);
         (void)c.devices.setIsSupportCallKey(c.sid, numberOrZero(c.reply.support_call_key));
       }},
      {125,
       [](StatusContext& c) {
         if (!c.reply.support_single_motor) return;
         c.model->isSupportSingleMotor.set(numberOrZero(c.reply.support_single_motor) > 0);
         (void)c.devices.setIsSupportSingleMotor(c.sid, numberOrZero(c.reply.support_single_motor));
       }},
      {126,
       [](StatusContext& c) {
         if (!c.reply.screenOrientation) return;
         c.model->screenOrientation.set(numberOrZero(c.reply.screenOrientation));
         (void)c.devices.setScreenOrientation(c.sid, numberOrZero(c.reply.screenOrientation));
       }},
      {127,
       [](StatusContext& c) {
         const auto n = strict(127, c, c.reply.support_virtual_one);
         if (!n) return;
         c.model->supportVirtualOne.set(*n);
         if (*n != 1) return;
         c.model->supportMutilSensorStream.set(1);
         (void)c.devices.setIsSupportVirtualOne(c.sid);
         (void)c.devices.setSupportMutilSensorStream(c.sid, 1);
       }},
      {128,
       [](StatusContext& c) {
         if (const auto n = strict(128, c, c.reply.support_dht)) c.model->supportDHT.set(*n);
       }},
      {129,
       [](StatusContext& c) {
         if (!c.reply.support_multi_ptz_center || !c.model->isSupportMultiMotor.value()) return;
         c.model->supportMultiPtzCenter.set(number(c.reply.support_multi_ptz_center));
         (void)c.devices.setSupportMultiPtzCenter(c.sid, c.model->supportMultiPtzCenter.value());
       }},
      {130,
       [](StatusContext& c) {
         if (!c.reply.support_rgb_led) return;
         c.model->supportRgbLed.set(number(c.reply.support_rgb_led));
         (void)c.devices.setSupportRgbLed(c.sid, c.model->supportRgbLed.value());
       }},
      {131,
       [](StatusContext& c) {
         if (!c.reply.support_dual_sensor_stitch) return;
         const auto stitch = number(c.reply.support_dual_sensor_stitch);
         c.model->supportDualSensorStitch.set(stitch);
         (void)c.devices.setSupportDualSensorStitch(c.sid, stitch);
         if (stitch != 1) return;
         c.model->supportMutilSensorStream.set(1);
         (void)c.devices.setSupportMutilSensorStream(c.sid, 1);
       }},
      {132,
       [](StatusContext& c) {
         if (!c.reply.support_new_aov) return;
         c.model->supportNewAov.set(number(c.reply.support_new_aov));
         (void)c.devices.setSupportNewAov(c.sid, c.model->supportNewAov.value());
       }},
      {133,
       [](StatusContext& c) {
         if (!c.reply.aov_lpc_threshold) return;
         c.model->aovLpcThreshold.set(*c.reply.aov_lpc_threshold);
         (void)c.devices.setAovLpcThreshold(c.sid, *c.reply.aov_lpc_threshold);
       }},
      {134,
       [](StatusContext& c) {
         if (!c.reply.support_screen_theme) return;
         (void)c.devices.setIsSupportScreenTheme(c.sid, number(c.reply.support_screen_theme));
         c.model->isSupportScreenTheme.set(numberOrZero(c.reply.support_screen_theme) > 0);
       }},
      {135, chipRule},
      {136,
       [](StatusContext& c) {
         if (!c.reply.support_aov_mode_plan) return;
         c.model->supportAovModePlan.set(number(c.reply.support_aov_mode_plan));
         (void)c.devices.setSupportAovModePlan(c.sid, c.model->supportAovModePlan.value());
       }},
      {137, intOrNoneRow(&R::battery_charge_hidden, &M::batteryChargeHidden)},
      {138,
       [](StatusContext& c) {
         if (!c.reply.bm1_support) return;
         const bool baby = *c.reply.bm1_support == 1;
         c.model->isSupportBabyCare.set(baby);
         if (baby && !c.model->babyCareModel) c.model->babyCareModel = std::make_shared<BabyCareModel>();
         (void)c.devices.setSupportBabyCare(c.mid(), baby);
       }},
      {139,
       [](StatusContext& c) {
         if (c.reply.temp_value) c.model->temperatureValue.set(*c.reply.temp_value);
       }},
      {140,
       [](StatusContext& c) {
         if (c.reply.tempf_value) c.model->temperatureFValue.set(*c.reply.tempf_value);
       }},
      {141,
       [](StatusContext& c) {
         if (c.reply.hum_value && *c.reply.hum_value != 0) c.model->humidityValue.set(*c.reply.hum_value);
       }},
      {142,
       [](StatusContext& c) {
         if (c.reply.record_switch) c.model->cameraIsRecording.set(*c.reply.record_switch == "0");
       }},
  };
  return table;
}

}  // namespace status_table

void runStatusRows(StatusContext& context) {
  for (const status_table::Row& row : status_table::rows()) row.apply(context);
}

}  // namespace model
