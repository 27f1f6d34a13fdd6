#include "device/nvr/nvr_getter_values.h"

namespace device {
namespace {

std::optional<int64_t> integerMemberOrNone(const OrderedJson& object, std::string_view key) {
  const OrderedJson* value = nvrMember(object, key);
  if (!value || !value->is_number_integer()) return std::nullopt;
  return nvrWholeNumber(*value);
}

}  // namespace

bool NvrGetterValues::readChannelList(const OrderedJson& list) {
  const OrderedJson* channels = nvrMember(list, "chninfo");
  if (!channels || !channels->is_object()) return false;
  chnInfoListMap = *channels;
  return true;
}

bool NvrGetterValues::readStorage(const OrderedJson& diskInfo) {
  if (nvrValueIsEmpty(diskInfo)) return false;
  if (const OrderedJson* disks = nvrMember(diskInfo, "disk")) storageInfoMap = *disks;
  return true;
}

void NvrGetterValues::readUpgradeProgress(const OrderedJson& progress) {
  upgradeStatus = integerMemberOrNone(progress, "status");
  upgradePercent = integerMemberOrNone(progress, "percent");
  upgradeRes = integerMemberOrNone(progress, "res");
}

bool nvrValueIsEmpty(const OrderedJson& value) {
  if (value.is_null()) return true;
  if (value.is_object() || value.is_array() || value.is_string()) return value.empty();
  return false;
}

bool nvrResIsZero(const OrderedJson& body) {
  const OrderedJson* res = nvrMember(body, "res");
  return res && res->is_number() && *res == 0;
}

bool nvrResIsZeroOrText(const OrderedJson& body) {
  const OrderedJson* res = nvrMember(body, "res");
  return res && ((res->is_number() && *res == 0) || (res->is_string() && *res == "0"));
}

bool nvrMemberIsOne(const OrderedJson& body, std::string_view member) {
  const OrderedJson* value = nvrMember(body, member);
  return value && value->is_number() && *value == 1;
}

std::string nvrBindingVerdict(const OrderedJson& bindRes) {
  const OrderedJson* res = nvrMember(bindRes, "res");
  if (!res) return "-1";
  return nvrTextOf(*res).value_or("-1");
}

std::optional<OrderedJson> nvrRelayBody(const OrderedJson& reply, std::string_view key) {
  const OrderedJson* body = nvrMember(reply, key);
  if (!body) return std::nullopt;
  return *body;
}

}  // namespace device
