#include "pages/app_add_device/found_devices.h"

#include <QStringList>
#include <algorithm>
#include <cctype>
#include <functional>

#include "device/lan_search/search_result.h"
#include "model/view_model/device_model.h"
#include "translations/tr.h"

namespace pages::app_add_device {
namespace found_devices {
namespace {


std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

int compareInts(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }
int compareTexts(const std::string& a, const std::string& b) {
  const std::string x = lower(a);
  const std::string y = lower(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// A part of a dotted address; -1 when it is not a whole number.
int ipPart(const QString& part) {
  bool ok = false;
  const int value = part.toInt(&ok);
  return ok ? value : -1;
}

int compareIps(const std::string& a, const std::string& b) {
  const QStringList x = QString::fromStdString(a).split(u'.');
  const QStringList y = QString::fromStdString(b).split(u'.');
  if (x.size() == 4 && y.size() == 4) {
    for (int i = 0; i < 4; ++i) {
      const int order = compareInts(ipPart(x[i]), ipPart(y[i]));
      if (order != 0) return order;
    }
  }
  return compareTexts(a, b);
}

using Compare = std::function<int(const WiredModel&, const WiredModel&)>;

struct SortColumn {
  const char* key;
  Compare compare;
};

const std::vector<SortColumn>& sortColumns() {
  static const std::vector<SortColumn> columns{
      {"id", [](const WiredModel& a, const WiredModel& b) { return compareTexts(a.id, b.id); }},
      {"uid", [](const WiredModel& a, const WiredModel& b) { return compareTexts(a.uid, b.uid); }},
      {"type", [](const WiredModel& a, const WiredModel& b) { return compareTexts(a.defaultName, b.defaultName); }},
      {"ip", [](const WiredModel& a, const WiredModel& b) { return compareIps(a.ip, b.ip); }},
      {"ver", [](const WiredModel& a, const WiredModel& b) { return compareTexts(a.systemVer, b.systemVer); }},
      {"op", [](const WiredModel& a, const WiredModel& b) {
         return compareInts(isDeviceAddable(a) ? 0 : 1, isDeviceAddable(b) ? 0 : 1);
       }},
      {"status", [](const WiredModel& a, const WiredModel& b) { return compareInts(a.state, b.state); }},
  };
  return columns;
}

int compareByOrder(const WiredModel& a, const WiredModel& b) { return compareInts(a.orderIndex, b.orderIndex); }

}  // namespace
}  // namespace found_devices

using namespace found_devices;

WiredModel wiredModelFrom(const device::SearchResult& result, int orderIndex, bool added) {
  WiredModel model;
  model.id = result.deviceId;
  model.uid = result.userName;
  model.defaultName = result.deviceName;
  model.ip = result.address;
  model.systemVer = result.systemVer;
  model.password = kDefaultDevicePassword;
  model.orderIndex = orderIndex;
  model.isNvr = result.isNvr();
  model.state = added ? WiredModel::added : 0;
  return model;
}

bool isDeviceAddable(const WiredModel& device) {
  if (device.has(WiredModel::added)) return false;
  return !(device.has(WiredModel::bound) && !device.has(WiredModel::boundToMe));
}

std::set<std::string> accountIds(const widgets::AppAddDeviceState::DeviceList& devices) {
  std::set<std::string> ids;
  for (const auto& device : devices.value())
    if (device) ids.insert(device->id);
  return ids;
}

void sortDevices(std::vector<WiredModel>& devices, const std::string& sortKey, bool ascending) {
  Compare compare = compareByOrder;
  for (const SortColumn& column : sortColumns())
    if (sortKey == column.key) compare = column.compare;
  std::stable_sort(devices.begin(), devices.end(), [&](const WiredModel& a, const WiredModel& b) {
    const int order = compare(a, b);
    return ascending ? order < 0 : order > 0;
  });
}

std::vector<WiredModel> filterDevicesByType(const std::vector<WiredModel>& devices, const std::set<std::string>& account,
                                            const std::string& filter, const std::string& sortKey, bool ascending) {
  std::vector<WiredModel> out;
  for (const WiredModel& device : devices) {
    const bool added = account.count(device.id) != 0;
    if ((filter == "added" && !added) || (filter == "unadded" && added)) continue;
    out.push_back(device);
  }
  sortDevices(out, sortKey, ascending);
  return out;
}

QString asVuidText(const char* key) {
  static const std::vector<std::pair<QString, QString>> forms{
      {QStringLiteral("设备UID"), QStringLiteral("设备VUID")},     {QStringLiteral("设备ID"), QStringLiteral("设备VUID")},
      {QStringLiteral("Device UID"), QStringLiteral("Device VUID")}, {QStringLiteral("device UID"), QStringLiteral("device VUID")},
      {QStringLiteral("Device ID"), QStringLiteral("Device VUID")},  {QStringLiteral("device ID"), QStringLiteral("device VUID")},
  };
  QString text = shell::trKey(key);
  for (const auto& [from, to] : forms) text.replace(from, to);
  return text;
}

}  // namespace pages::app_add_device
