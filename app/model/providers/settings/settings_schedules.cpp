// DeviceSettingProvider: schedules: the plan records of recording, alarms, privacy, working mode, AOV, AI kinds and cruise.
#include "model/providers/settings/device_setting_provider.h"

namespace model {

QCoro::Task<bool> DeviceSettingProvider::do_getAovRecordPlan(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getDetectionReocrdPlan(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getMotionAlarmPlan(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getPresetCruisePlan(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getPrivacyPlan(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getReocrdPlan(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getWorkModePlan(ModelPtr model) {
  (void)model;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setMotionAlarmPlan(ModelPtr model, IntList planWords, int64_t value) {
  (void)model;
  (void)planWords;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setReocrdPlan(ModelPtr model, IntList planWords, int64_t value) {
  (void)model;
  (void)planWords;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setDetectionReocrdPlan(ModelPtr model, IntList planWords, int64_t value) {
  (void)model;
  (void)planWords;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setPrivacyPlan(ModelPtr model, IntList planWords, int64_t value) {
  (void)model;
  (void)planWords;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setWorkModePlan(ModelPtr model, JsonList a, JsonList b, JsonList c, int64_t value) {
  (void)model;
  (void)a;
  (void)b;
  (void)c;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setAovRecordPlan(ModelPtr model, JsonList plans, Json value) {
  (void)model;
  (void)plans;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getAiMotionAlarmPlan(ModelPtr model, AiType type) {
  (void)model;
  (void)type;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setAiMotionAlarmPlan(ModelPtr model, AiType type, JsonList plans, Json value) {
  (void)model;
  (void)type;
  (void)plans;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_getFireSmokePlan(ModelPtr model, Json value) {
  (void)model;
  (void)value;
  co_return false;
}

QCoro::Task<bool> DeviceSettingProvider::do_setPresetCruisePlan(ModelPtr model, JsonList plans, Json value) {
  (void)model;
  (void)plans;
  (void)value;
  co_return false;
}

}  // namespace model
