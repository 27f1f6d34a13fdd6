// The NVR channel record: one JSON object per channel model, kept by the device store
// under "nvrListInfoList_" + NVR id and read back at list load.
#include <nlohmann/json.hpp>

#include "logging/kq_log.h"
#include "model/view_model/device_model.h"

namespace model {

namespace {

// Used on reading when the name is missing, null or empty.
constexpr const char* kDefaultName = "IP Camera";

// Writes an absent value as null instead of leaving the key out, so the record keeps its full set
// of keys; RecordReader treats both alike.
template <typename T>
nlohmann::ordered_json orNull(const std::optional<T>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

// Reads of the record's keys: a missing key or null gives the fallback, another type
// than asked fails the whole read.
class RecordReader {
 public:
  // Keeps references only, so the record and the error text must outlive the reader.
  RecordReader(const nlohmann::json& record, std::string& error) : record_(record), error_(error) {}

  // Folds a missing key and an explicit null into one null result. The returned pointer leads into
  // the record itself.
  const nlohmann::json* present(const char* key) const {
    auto it = record_.find(key);
    return it == record_.end() || it->is_null() ? nullptr : &*it;
  }
  // Always returns false, so that a read can report and fail in one statement. The message names
  // the key and the expected type but not the value found.
  bool fail(const char* key, const char* expected) {
    error_ = std::string("\"") + key + "\" is not " + expected;
    return false;
  }
  bool text(const char* key, std::optional<std::string>& out) {
    const auto* value = present(key);
    // Absence counts as success and leaves the output untouched, so the caller's starting value
    // acts as the fallback.
    if (!value) return true;
    if (!value->is_string()) return fail(key, "a text");
    out = value->get<std::string>();
    return true;
  }
  bool requiredText(const char* key, std::string& out) {
    const auto* value = present(key);
    // Null fails here just like a missing key, but an empty text is accepted.
    if (!value || !value->is_string()) return fail(key, "a text");
    out = value->get<std::string>();
    return true;
  }
  bool boolean(const char* key, std::optional<bool>& out) {
    const auto* value = present(key);
    if (!value) return true;
    if (!value->is_boolean()) return fail(key, "a boolean");
    out = value->get<bool>();
    return true;
  }
  bool integer(const char* key, int64_t& out) {
    const auto* value = present(key);
    if (!value) return true;
    // Strict about the JSON type: 3 passes, while 3.0 and "3" fail.
    if (!value->is_number_integer()) return fail(key, "an integer");
    out = value->get<int64_t>();
    return true;
  }

 private:
  const nlohmann::json& record_;
  std::string& error_;
};

// The text form of any JSON value ("id" may be written as a number by older files).
std::string anyValueText(const nlohmann::json& value) {
  // A text is returned without quotes and anything else as its JSON form, so both "12" and 12 give
  // the id 12.
  return value.is_string() ? value.get<std::string>() : value.dump();
}

}  // namespace

nlohmann::ordered_json DeviceModel::nvrChnListToJson() const {
  nlohmann::ordered_json record = nlohmann::ordered_json::object();
  record["id"] = id;
  // Always empty: the device entry is not stored with the channel, and the reader does not look at
  // this key.
  record["data"] = "";
  record["currentChn"] = currentChn;
  record["nvrId"] = nvrId;
  // Written as offline whatever the live state is, because a restored channel has not been reached
  // yet.
  record["onLineStatus"] = toJson(DeviceOnLineState::offline);
  // Only none survives as it is; a connected channel, like one in any other state, is stored as
  // offline.
  record["connectState"] =
      toJson(connectState.value() == DeviceConnectState::none ? DeviceConnectState::none : DeviceConnectState::offline);
  // An absent image becomes an empty text here, not null as in the optional fields below.
  record["backgroundImage"] = backgroundImage.value().value_or("");
  record["name"] = name.value();
  record["isSupportSIMCard"] = orNull(isSupportSIMCard.value());
  record["simCardCcid"] = orNull(simCardCcid.value());
  record["simCardVsim"] = orNull(simCardVsim.value());
  record["simCardImei"] = orNull(simCardImei.value());
  record["modeStr4g"] = orNull(modeStr4g.value());
  record["isAutoWakeUp"] = orNull(isAutoWakeUp.value());
  record["supportLowAutoMode"] = supportLowAutoMode.value();
  return record;
}

std::shared_ptr<DeviceModel> DeviceModel::nvrChnListFromJson(const nlohmann::json& record, std::string* errorOut) {
  std::string error;
  // Captures the error by reference, so it reports whatever text the reader has filled in by the
  // time it is called.
  auto failed = [&]() -> std::shared_ptr<DeviceModel> {
    KQLog::warn("NVR channel record not read: " + error);
    if (errorOut) *errorOut = error;
    return nullptr;
  };
  if (!record.is_object()) {
    error = "the record is not an object";
    return failed();
  }
  RecordReader read(record, error);
  const auto* idValue = read.present("id");
  // A missing or null id gives an empty id instead of a failure. The model gets no device entry,
  // so its data pointer is null.
  auto model = std::make_shared<DeviceModel>(idValue ? anyValueText(*idValue) : std::string(), nullptr);

  // Optional values are collected in locals first, so the reactive fields are set only once the
  // whole record has passed.
  std::optional<std::string> name, cover, ccid, vsim, imei, mode4g, simOperator;
  std::optional<bool> supportSim, autoWakeUp, lowAutoMode;
  std::string onLine, connect;
  // The chain stops at the first key that fails, and the error names that one. currentChn and
  // nvrId go straight into the model, which is harmless because a failed read discards it; a
  // missing currentChn keeps its initial value.
  if (!read.integer("currentChn", model->currentChn) || !read.requiredText("nvrId", model->nvrId) ||
      !read.text("name", name) || !read.requiredText("onLineStatus", onLine) ||
      !read.requiredText("connectState", connect) || !read.text("backgroundImage", cover) ||
      !read.boolean("isSupportSIMCard", supportSim) || !read.text("simCardCcid", ccid) ||
      !read.text("simCardVsim", vsim) || !read.text("simCardImei", imei) || !read.text("modeStr4g", mode4g) ||
      !read.text("simCardOperator", simOperator) || !read.boolean("isAutoWakeUp", autoWakeUp) ||
      !read.boolean("supportLowAutoMode", lowAutoMode)) {
    return failed();
  }
  model->name.set(name && !name->empty() ? *name : kDefaultName);
  model->onLineStatus.set(deviceOnLineStateFromJson(onLine));
  model->connectState.set(deviceConnectStateFromJson(connect));
  model->backgroundImage.set(cover.value_or(""));
  // The optionals are passed on even when absent, so a missing key leaves the field without a
  // value, whatever its initial value was.
  model->isSupportSIMCard.set(supportSim);
  model->simCardCcid.set(ccid);
  model->simCardVsim.set(vsim);
  model->simCardImei.set(imei);
  model->modeStr4g.set(mode4g);
  model->simCardOperator.set(simOperator);
  model->isAutoWakeUp.set(autoWakeUp);
  // This field cannot be empty, so a missing or null flag is read as false.
  model->supportLowAutoMode.set(lowAutoMode.value_or(false));
  return model;
}

}  // namespace model
