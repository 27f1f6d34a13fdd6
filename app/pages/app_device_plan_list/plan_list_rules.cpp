/*
 * Maps a plan kind to what the list page shows: the head's texts and icon, the body's view, and
 * whether the add bar is left out. The work-mode and AI kinds are tested as groups before each
 * switch and share one result per group. A kind outside both groups needs its own case, or it gets
 * the default.
 */
#include "pages/app_device_plan_list/plan_list_rules.h"

#include "translations/tr.h"

namespace pages::plans {

using shell::trNoop;

// This also decides loading: the controller starts the AI plan read just for kinds accepted here,
// so a new AI kind has to be listed to get its head, cards and data.
bool isAiOrFireType(PlanType type) {
  switch (type) {
    case PlanType::areaIntrusion:
    case PlanType::personStay:
    case PlanType::illegalParking:
    case PlanType::crossBorder:
    case PlanType::offPostMonitor:
    case PlanType::carRetrograde:
    case PlanType::packageDetect:
    case PlanType::fire:
      return true;
    default:
      return false;
  }
}

PlanListHead planListHead(PlanType type) {
  static constexpr const char* kMotionText = trNoop("自定义运动侦测的时间,减少报警干扰,只在您需要的时候进行侦测");
  static constexpr const char* kRecordText = trNoop("自定义TF卡的录像时间,让它按照您的意思和需求来录像,只给您关心的内容");
  if (isWorkModeType(type)) return {trNoop("工作模式计划"), trNoop("自定义不同时间段的工作模式。"), 59393};
  if (isAiOrFireType(type)) return {trNoop("智能侦测定时"), trNoop("自定义侦测时间，减少报警干扰"), 59411};
  switch (type) {
    case PlanType::motion:
      return {trNoop("运动侦测定时"), kMotionText, 59411};
    case PlanType::human:
      return {trNoop("运动侦测定时"), kMotionText, 59407};
    case PlanType::whiteLight:
      return {trNoop("白光灯定时"), trNoop("自定义开灯的时间,按照您的场景需求工作,只在您需要的时候才会开灯"), 59428};
    case PlanType::privacy:
      return {trNoop("物理遮挡定时"), trNoop("自定义摄像机进行物理遮挡的时间，按照您的场景需求工作，给您一个具有隐私安全的空间"), 59414};
    case PlanType::record:
      return {trNoop("TF卡录像定时"), kRecordText, 59424};
    case PlanType::recordMotion:
      return {trNoop("TF卡运动侦测录像定时"), kRecordText, 59424};
    default:
      // Empty strings, not null, because TopTitle reads the first character of each key.
      return {"", "", 59428};
  }
}

PlanListBody planListBody(PlanType type) {
  if (isWorkModeType(type) || isAiOrFireType(type)) return PlanListBody::motionPlan;
  switch (type) {
    case PlanType::privacy:
      return PlanListBody::privacyPlay;
    case PlanType::motion:
      return PlanListBody::motionPlan;
    case PlanType::human:
      return PlanListBody::humanPlan;
    case PlanType::record:
    case PlanType::recordMotion:
      return PlanListBody::recordtimePlan;
    default:
      return PlanListBody::nothing;
  }
}

bool planListHidesAddBar(PlanType type, size_t planCount) {
  // For motion, 0 plans give true and 1 plan gives false. A kind without a body gives false at any
  // count, so its bar stays.
  return planListBody(type) != PlanListBody::nothing && planCount == 0;
}

}  // namespace pages::plans
