/*
 * Finds the type and display key of a record by walking a constant table from the top and
 * returning the first row whose condition on the record type and whose dz code both hold. The
 * order of the rows is therefore part of the rules. The keys handed out are views of string
 * literals, so they stay valid for the whole run and a lookup allocates nothing.
 */
#include "message_type_table.h"

#include <array>
#include <cctype>
#include <cstdint>

namespace model {

namespace {

// When a row applies besides its dz code.
enum class When {
  typeBK,      // the record type is "BK" in any letter case
  anyType,     // the dz code alone
  typeServer,  // the record type is "server"
  typeGS1,     // the record type is "GS1": every dz code
  type10,      // the record type is "10"
};

struct Row {
  When when;
  std::string_view dz;  // empty: any dz code
  // Either a single bit or a plain number, so values must be compared whole and not tested as
  // flags: 2052 contains the bits of 2048 and 4 but is a type of its own.
  int64_t value;
  std::string_view key;
};

// The one is widened to 64 bits before the shift, since rows go up to bit 54 and shifting a 32-bit
// int that far is undefined.
constexpr int64_t bit(int n) { return int64_t{1} << n; }

// The BK rows must stay above the anyType rows with the same codes: BK with 101 gives 1, any other
// type falls through to 4. The GS1 row likewise stands above the 127 row, so GS1 with 127 gives
// bit 51 and not bit 52; it is reached only for codes that no earlier row took.
constexpr auto kRows = std::to_array<Row>({
    {When::typeBK, "102", 4, "低电报警"},
    {When::typeBK, "103", 4, "低电报警"},
    {When::typeBK, "101", 1, "移动侦测报警"},
    {When::typeBK, "100", 1, "移动侦测报警"},
    {When::anyType, "101", 4, "低电报警"},
    {When::anyType, "23", 4, "低电报警"},
    {When::anyType, "100", 2, "运动侦测报警"},
    {When::anyType, "104", 2, "运动侦测报警"},
    {When::anyType, "124", 2, "运动侦测报警"},
    {When::anyType, "140", 2, "运动侦测报警"},
    {When::anyType, "138", 2, "运动侦测报警"},
    {When::anyType, "18", 1, "移动侦测报警"},
    {When::anyType, "105", 16, "有人在门口逗留"},
    {When::anyType, "106", 16, "有人在门口逗留"},
    {When::anyType, "107", 32, "有人经过门口"},
    {When::anyType, "108", 32, "有人经过门口"},
    {When::anyType, "6", 64, "强拆报警"},
    {When::anyType, "1x", 8, "有访客按门铃"},
    {When::anyType, "44", 128, "识别到陌生人脸"},
    {When::anyType, "41", 256, "人形侦测"},
    {When::anyType, "17", 256, "人形侦测"},
    {When::anyType, "37", 256, "人形侦测"},
    {When::anyType, "40", 2052, "哭声侦测"},
    {When::anyType, "25", 512, "进入物理遮挡"},
    {When::anyType, "32", 1024, "退出物理遮挡"},
    {When::anyType, "48", 2048, "一键呼叫(未接听)"},
    {When::anyType, "49", bit(32), "一键呼叫(已接听)"},
    {When::anyType, "109", 8192, "发生火灾报警"},
    {When::anyType, "110", 16384, "发生烟雾报警"},
    {When::anyType, "traffic_expired", bit(26), "流量提醒"},
    {When::anyType, "traffic_near_expiry", bit(27), "流量提醒"},
    {When::anyType, "111", bit(15), "发生区域入侵报警"},
    {When::anyType, "112", bit(16), "发生区域入侵报警"},
    {When::anyType, "113", bit(17), "发现区域内有人员逗留"},
    {When::anyType, "114", bit(18), "发现区域内有车辆违停"},
    {When::anyType, "115", bit(19), "发生越界报警"},
    {When::anyType, "116", bit(20), "发生越界报警"},
    {When::anyType, "117", bit(21), "发现有人员离开岗位"},
    {When::anyType, "118", bit(22), "发现逆行车辆"},
    {When::anyType, "119", bit(23), "有包裹出现"},
    {When::anyType, "120", bit(24), "有包裹消失"},
    {When::anyType, "121", bit(25), "有包裹滞留"},
    {When::anyType, "122", bit(28), "发生区域入侵报警"},
    {When::anyType, "123", bit(29), "发生越界报警"},
    {When::anyType, "125", bit(35), "发现电动车进入"},
    {When::anyType, "126", bit(42), "SOS紧急呼叫(未接听)"},
    {When::anyType, "130", bit(44), "训鸟计划已开始"},
    {When::anyType, "131", bit(45), "训鸟计划已结束"},
    {When::anyType, "161", bit(31), "一键呼叫(已挂断)"},
    {When::anyType, "AI-detecd", bit(33), "鸟类识别"},
    {When::anyType, "AI-bird", bit(33), "鸟类识别"},
    {When::typeServer, "traffic_percent", bit(36), "流量提醒"},
    {When::typeServer, "traffic_percent_expired", bit(37), "流量提醒"},
    {When::typeServer, "traffic_package_duration", bit(38), "流量提醒"},
    {When::typeServer, "traffic_package_expired", bit(39), "流量提醒"},
    {When::anyType, "200", bit(46), "普通人脸检测"},
    {When::anyType, "201", bit(47), "陌生人脸检测"},
    {When::anyType, "202", bit(48), "人脸识别"},
    {When::anyType, "203", bit(49), "IPC设备离线"},
    {When::anyType, "170", bit(50), "NVR硬盘异常"},
    {When::typeGS1, "", bit(51), "火灾报警"},
    {When::anyType, "127", bit(52), "烟火输入告警"},
    {When::anyType, "128", bit(53), "安全帽反光衣"},
    {When::anyType, "129", 2050, "温度异常"},
    {When::anyType, "132", 2051, "噪音检测"},
    {When::anyType, "133", 2053, "湿度异常"},
    {When::anyType, "134", 1034, "车辆检测"},
    {When::anyType, "135", 1035, "宠物检测"},
    {When::anyType, "136", 1036, "包裹检测"},
    {When::anyType, "139", bit(54), "车辆检测"},
    {When::type10, "156", 2054, "定时提醒"},
});

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  // Equal lengths are also what lets one index serve both texts below.
  if (a.size() != b.size()) return false;
  // The casts keep bytes above 127 from reaching toupper as negative numbers, which it does not
  // accept.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool applies(When when, std::string_view recordType) {
  switch (when) {
    case When::typeBK:
      return equalsIgnoringCase(recordType, "BK");
    case When::anyType:
      return true;
    case When::typeServer:
      return recordType == "server";
    case When::typeGS1:
      return recordType == "GS1";
    case When::type10:
      return recordType == "10";
  }
  // Reached only by a value outside the enumerators. As the switch has no default, a compiler can
  // warn when a new enumerator lacks its case.
  return false;
}

}  // namespace

// An empty dz in a row matches any code, but an empty dz argument matches only such a row: "GS1"
// with "" gives bit 51, while "" with "" ends at the unknown type. The dz comparison is exact,
// letter case included.
MessageTypeMatch messageTypeOf(std::string_view recordType, std::string_view dz) {
  for (const Row& row : kRows)
    if (applies(row.when, recordType) && (row.dz.empty() || row.dz == dz)) return {MessageType(row.value), row.key};
  return {MessageType(MessageType::kUnknown), "未知"};
}

}  // namespace model
