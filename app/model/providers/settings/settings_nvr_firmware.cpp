// DeviceSettingProvider: the NVR's device information (its version after an upgrade,
// its capability flags and SIM values). The NVR and channel upgrade bars themselves are
// in firmware_upgrade.h.
#include "device/nvr/wakeup_command_nvr.h"
#include "logging/kq_log.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/providers/settings/firmware_upgrade.h"
#include "model/providers/settings/setting_call.h"
#include "stores/device_manager.h"

namespace model {

namespace settings_nvr_firmware {

// Copies a reply in three stages: the running version, then the version, type, capability and SIM
// fields, then the few values the device manager keeps. An early return skips the stages after it,
// so a reply with a readable soft version but no hardware version still refreshes currentSystemVer
// and changes no capability flag.
void copyDevInfo(const device::WakeupCommandnvr& nvr, DeviceModel& m) {
  // The version inside "NVR_V1.0.2_20240101" is "1.0.2"; the text after the first "V"
  // would be "R" there, and every upgrade would end as failed.
  if (nvr.softVersion) {
    const auto version = settings::nvrVersionOf(*nvr.softVersion);
    // A soft version without a readable number keeps the currentSystemVer of an earlier read,
    // whereas an absent soft version clears it in the else branch.
    if (!version) {
      KQLog::warn("getDevInfoByNvr of " + m.id + ": no version in the soft version");
      return;
    }
    m.currentSystemVer.set(*version);
  } else {
    m.currentSystemVer.set(std::nullopt);
  }
  if (!nvr.hardVersion || !nvr.softVersion || !nvr.devType) {
    KQLog::warn("getDevInfoByNvr of " + m.id + ": the device information lacks its versions or type");
    return;
  }
  m.hardVersion.set(*nvr.hardVersion);
  m.softVersion.set(*nvr.softVersion);
  m.devType.set(*nvr.devType);
  m.isNvrSupportUiBase.set(nvr.isNvrSupportUiBase);
  m.isNvrSupportRelay.set(nvr.isNvrSupportRelay);
  m.isNvrSupportFormat.set(nvr.isNvrSupportFormat);
  m.isNvrSupportRecmode.set(nvr.isNvrSupportRecmode);
  m.isNvrSupportApLink.set(nvr.isNvrSupportApLink);
  m.isNvrSupportApLink5G.set(nvr.isNvrSupportApLink5G);
  m.isNvrSupportWifi.set(nvr.isNvrSupportWifi);
  m.isNvrSupportMic.set(nvr.isNvrSupportMic);
  m.isNvrSupportComm.set(nvr.isNvrSupportComm);
  m.isNvrSupportChnPush.set(nvr.isNvrSupportChnPush);
  m.isNvrSupportNewPb.set(nvr.isNvrSupportNewPb);
  m.isNvrSupportTimeSet.set(nvr.isNvrSupportTimeSet);
  m.isSupportSIMCard.set(nvr.isNvrSupportMobile);
  // Both branches are optionals, so a reported zone of 0 stays distinct from no zone at all.
  m.nvrTimeZone.set(nvr.nvrTz ? std::optional<int64_t>(*nvr.nvrTz) : std::nullopt);
  m.simCardVsim.set(nvr.vsim);
  if (nvr.vsim == "1") {
    m.simCardImei.set(nvr.imei);
    m.simCardCcid.set(nvr.imei);
  } else {
    // An empty iccid keeps the CCID of an earlier read, while the IMEI is cleared whenever vsim is
    // not "1".
    if (!nvr.iccid.empty()) m.simCardCcid.set(nvr.iccid);
    m.simCardImei.set(std::nullopt);
  }
  m.simCardOperator.set(nvr.operator_);
  m.simCardSignalStrength.set(nvr.signal);

  auto& devices = stores::DeviceManager::getInstance();
  // The chain stops at the first call that returns false, and the calls after it do not run. The
  // SIM values are read back from the model, so the model must be filled before this point; an
  // absent one is stored as empty text.
  const bool stored = devices.setNvrSupportUiBase(m.id, nvr.isNvrSupportUiBase) &&
                      devices.setNvrSupportRelay(m.id, nvr.isNvrSupportRelay) &&
                      devices.saveSupportSimCard(m.id, std::string(nvr.isNvrSupportMobile ? "1" : "0")) &&
                      devices.setDeviceSimCardVsim(m.id, m.simCardVsim.value().value_or("")) &&
                      devices.setDeviceSimCardImei(m.id, m.simCardImei.value().value_or(""));
  if (!stored) KQLog::warn("getDevInfoByNvr: the NVR values of " + m.id + " were not all stored");
}

}  // namespace settings_nvr_firmware

QCoro::Task<bool> DeviceSettingProvider::do_getDevInfoByNvr(ModelPtr model) {
  // copyDevInfo returns nothing, so a reply it turns down shows up in the log and not through a
  // return value of its own.
  auto pending = settings::callFamily<device::WakeupCommandnvr>(
      model, [](device::WakeupCommandnvr& nvr) { return nvr.devInfoBynvr(); }, settings_nvr_firmware::copyDevInfo);
  co_return co_await std::move(pending);
}

}  // namespace model
