#include "pages/app_add_device/widgets/top_title/manual_add_rules.h"

#include "pages/app_add_device/found_devices.h"
#include "translations/tr.h"

namespace pages::app_add_device {

namespace {

constexpr int kMinLength = 6;
constexpr int kMaxLength = 20;

bool lettersAndDigits(const QString& text) {
  for (const QChar c : text)
    if (!(c.unicode() < 128 && c.isLetterOrNumber())) return false;
  return true;
}

// The rule shared by the ID and the password: empty, length, letters and digits.
struct TextRule {
  const char* emptyKey;
  const char* lengthKey;
  const char* charsKey;
  bool vuid;
};

constexpr TextRule kIdRule{shell::trNoop("设备ID不能为空"), shell::trNoop("设备ID长度须为6-20位"),
                           shell::trNoop("设备ID只能包含字母和数字"), true};
constexpr TextRule kPasswordRule{shell::trNoop("设备密码不能为空"), shell::trNoop("设备密码长度须为6-20位"),
                                 shell::trNoop("设备密码只能包含字母和数字"), false};

std::optional<QString> check(const TextRule& rule, const QString& text) {
  const char* key = nullptr;
  if (text.isEmpty())
    key = rule.emptyKey;
  else if (text.size() < kMinLength || text.size() > kMaxLength)
    key = rule.lengthKey;
  else if (!lettersAndDigits(text))
    key = rule.charsKey;
  if (!key) return std::nullopt;
  return rule.vuid ? asVuidText(key) : shell::trKey(key);
}

}  // namespace

std::optional<QString> validateDeviceName(const QString& text) {
  if (text.isEmpty()) return shell::trKey("设备名称不能为空");
  return std::nullopt;
}

std::optional<QString> validateDeviceId(const QString& text) { return check(kIdRule, text); }

std::optional<QString> validateDevicePassword(const QString& text) { return check(kPasswordRule, text); }

ManualConfirm confirmManualEntry(const QString& name, const QString& id, const QString& password, bool isNvr,
                                 int foundCount) {
  using Field = ManualConfirm::Field;
  const QString cleanName = name.trimmed();
  const QString cleanId = id.trimmed().toUpper();
  const QString cleanPassword = password.trimmed();
  ManualConfirm result;
  if (auto error = validateDeviceName(cleanName)) return {Field::name, *error, {}};
  if (auto error = validateDeviceId(cleanId)) return {Field::id, *error, {}};
  if (auto error = validateDevicePassword(cleanPassword)) return {Field::password, *error, {}};
  widgets::WiredModel& entry = result.entry;
  entry.id = cleanId.toStdString();
  entry.uid = "admin";
  entry.defaultName = "";
  entry.ip = "0.0.0.0";
  entry.systemVer = "1.0.0";
  entry.state = 0;
  entry.password = cleanPassword.toStdString();
  entry.orderIndex = foundCount + 1;
  entry.isNvr = isNvr;
  entry.name = cleanName.toStdString();
  entry.isManualInput = true;
  return result;
}

}  // namespace pages::app_add_device
