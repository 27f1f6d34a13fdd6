/*
 * Finds the name of an alarm type by looking its whole value up in a fixed table, then translates
 * the key that was found. The table holds untranslated keys, so translation happens on each call
 * to getTypeName().
 */
#include "model/records/message_type.h"

#include <array>
#include <string_view>

#include "translations/app_translation_service.h"
#include "translations/tr.h"

namespace model {

namespace {

// The shift is done in 64 bits because the table goes up to bit 54, beyond the width of an int.
constexpr int64_t bit(int n) { return int64_t{1} << n; }

struct TypeRow {
  int64_t value;
  std::string_view key;
};

// Values are matched whole, never as masks: 1026 is its own row although it equals 1024 + 2, and 3
// has no row although 1 and 2 do. Each value must appear once, since a second row with the same
// value would never be reached. Several values share one text, so a name can't be turned back into
// a type. The row 3 * bit(40) is bits 40 and 41 together, 3298534883328; either bit alone has no
// name.
constexpr TypeRow kTypeNames[] = {
    {0, shell::trNoop("全部")},
    {1, shell::trNoop("移动侦测报警")},
    {2, shell::trNoop("运动侦测报警")},
    {4, shell::trNoop("低电报警")},
    {8, shell::trNoop("有访客按门铃")},
    {16, shell::trNoop("有人在门口逗留")},
    {32, shell::trNoop("有人经过门口")},
    {64, shell::trNoop("强拆报警")},
    {128, shell::trNoop("识别到陌生人脸")},
    {256, shell::trNoop("人形侦测")},
    {512, shell::trNoop("进入物理遮挡")},
    {1024, shell::trNoop("退出物理遮挡")},
    {1026, shell::trNoop("人物")},
    {1027, shell::trNoop("动物")},
    {1028, shell::trNoop("车")},
    {1029, shell::trNoop("快递包裹")},
    {1030, shell::trNoop("火")},
    {1031, shell::trNoop("烟雾")},
    {1032, shell::trNoop("车牌")},
    {1033, shell::trNoop("画面变化")},
    {1034, shell::trNoop("车辆检测")},
    {1035, shell::trNoop("宠物检测")},
    {1036, shell::trNoop("包裹检测")},
    {2048, shell::trNoop("一键呼叫(未接听)")},
    {2050, shell::trNoop("温度异常")},
    {2051, shell::trNoop("噪音检测")},
    {2052, shell::trNoop("哭声侦测")},
    {2053, shell::trNoop("湿度异常")},
    {2054, shell::trNoop("定时提醒")},
    {4096, shell::trNoop("发现了宠物")},
    {8192, shell::trNoop("发生火灾报警")},
    {bit(14), shell::trNoop("发生烟雾报警")},
    {bit(15), shell::trNoop("发生区域入侵报警")},
    {bit(16), shell::trNoop("发生区域入侵报警")},
    {bit(28), shell::trNoop("发生区域入侵报警")},
    {bit(17), shell::trNoop("发现区域内有人员逗留")},
    {bit(18), shell::trNoop("发现区域内有车辆违停")},
    {bit(19), shell::trNoop("发生越界报警")},
    {bit(20), shell::trNoop("发生越界报警")},
    {bit(29), shell::trNoop("发生越界报警")},
    {bit(21), shell::trNoop("发现有人员离开岗位")},
    {bit(22), shell::trNoop("发现逆行车辆")},
    {bit(23), shell::trNoop("有包裹出现")},
    {bit(24), shell::trNoop("有包裹消失")},
    {bit(25), shell::trNoop("有包裹滞留")},
    {bit(26), shell::trNoop("流量提醒")},
    {bit(27), shell::trNoop("流量提醒")},
    {bit(36), shell::trNoop("流量提醒")},
    {bit(37), shell::trNoop("流量提醒")},
    {bit(38), shell::trNoop("流量提醒")},
    {bit(39), shell::trNoop("流量提醒")},
    {bit(30), shell::trNoop("发生碰撞")},
    {bit(31), shell::trNoop("一键呼叫(已挂断)")},
    {bit(32), shell::trNoop("一键呼叫(已接听)")},
    {bit(33), shell::trNoop("鸟类识别")},
    {bit(34), shell::trNoop("运动侦测报警")},
    {bit(35), shell::trNoop("发现电动车进入")},
    {3 * bit(40), shell::trNoop("电子围栏")},
    {bit(42), shell::trNoop("SOS紧急呼叫(未接听)")},
    {bit(43), shell::trNoop("SOS紧急呼叫(已接听)")},
    {bit(44), shell::trNoop("训鸟计划已开始")},
    {bit(45), shell::trNoop("训鸟计划已结束")},
    {bit(46), shell::trNoop("普通人脸检测")},
    {bit(47), shell::trNoop("陌生人脸检测")},
    {bit(48), shell::trNoop("人脸识别")},
    {bit(49), shell::trNoop("IPC设备离线")},
    {bit(50), shell::trNoop("NVR硬盘异常")},
    {bit(51), shell::trNoop("火灾报警")},
    {bit(52), shell::trNoop("烟火输入告警")},
    {bit(53), shell::trNoop("安全帽反光衣")},
    {bit(54), shell::trNoop("车辆检测")},
};

// Returned for values without a row, which includes MessageType::kUnknown and combinations of
// bits.
constexpr std::string_view kUnknownKey = shell::trNoop("未知");

}  // namespace

// Returns the key as listed, so callers can compare or store it independently of the language.
std::string MessageType::typeNameKey(int64_t value) {
  for (const TypeRow& row : kTypeNames)
    if (row.value == value) return std::string(row.key);
  return std::string(kUnknownKey);
}

// An unnamed value is translated too, through the unknown key, so this has no separate failure
// result.
std::string MessageType::getTypeName(int64_t value) {
  return shell::AppTranslationService::translate(typeNameKey(value));
}

}  // namespace model
