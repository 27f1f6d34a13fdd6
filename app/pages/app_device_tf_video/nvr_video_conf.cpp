#include "pages/app_device_tf_video/nvr_video_conf.h"

#include "translations/tr.h"

namespace pages {
namespace nvr_record {
namespace {

constexpr std::array<NvrReLayRecordTypeRow, 4> kRecordTypes{{
    {NvrReLayRecordType::continuous, 0, shell::trNoop("一直录像")},
    {NvrReLayRecordType::event, 1, shell::trNoop("事件录像")},
    {NvrReLayRecordType::plan, 2, shell::trNoop("计划录像")},
    {NvrReLayRecordType::noRecord, 3, shell::trNoop("不录像")},
}};

template <typename T>
bool readField(const nlohmann::json& reply, const char* key, std::optional<T>& out, std::string& error) {
  const auto found = reply.find(key);
  if (found == reply.end() || found->is_null()) return true;
  if constexpr (std::is_same_v<T, std::string>) {
    if (!found->is_string()) {
      error = std::string("\"") + key + "\" is not a text";
      return false;
    }
  } else {
    if (!found->is_number_integer()) {
      error = std::string("\"") + key + "\" is not an integer";
      return false;
    }
  }
  out = found->get<T>();
  return true;
}

// Moves character (row * from + column) to (column * rows + row) for a grid of `rows`
// rows of `from` characters.
std::optional<std::string> reordered(const std::string& grid, size_t rows, size_t columns) {
  if (grid.size() < kGridCells) return std::nullopt;
  std::string out(kGridCells, 'f');
  for (size_t row = 0; row < rows; ++row)
    for (size_t column = 0; column < columns; ++column) out[column * rows + row] = grid[row * columns + column];
  return out;
}

}  // namespace

const std::array<NvrReLayRecordTypeRow, 4>& recordTypes() { return kRecordTypes; }

const NvrReLayRecordTypeRow& rowOf(NvrReLayRecordType type) { return kRecordTypes[static_cast<size_t>(type)]; }

core::Result<NvrReLayRecordType> fromValue(int64_t value) {
  for (const NvrReLayRecordTypeRow& row : kRecordTypes)
    if (row.value == value) return core::Result<NvrReLayRecordType>::success(row.member);
  return core::Result<NvrReLayRecordType>::failure("invalid", "无效的数值: " + std::to_string(value));
}

std::string emptyGrid() { return std::string(kGridCells, 'f'); }

// Day-major (7 rows of 24 hours) to hour-major (24 rows of 7 days) and back.
std::optional<std::string> transpose7x24To24x7(const std::string& grid) { return reordered(grid, 7, 24); }
std::optional<std::string> transpose24x7To7x24(const std::string& grid) { return reordered(grid, 24, 7); }

}  // namespace nvr_record

core::Result<NvrVideoConfModel> NvrVideoConfModel::fromJson(const nlohmann::json& reply) {
  using Out = core::Result<NvrVideoConfModel>;
  if (!reply.is_object()) return Out::failure("shape", "the reply is not an object");
  NvrVideoConfModel model;
  std::string error;
  if (!nvr_record::readField(reply, "chn", model.chn, error) || !nvr_record::readField(reply, "rec_mode", model.recMode, error) ||
      !nvr_record::readField(reply, "rec_cus", model.recCus, error) || !nvr_record::readField(reply, "audio_enable", model.audioEnable, error))
    return Out::failure("shape", error);
  if (model.recMode && model.recCus) {
    if (*model.recCus == nvr_record::emptyGrid() && *model.recMode == nvr_record::kPlanMode) {
      model.recordType = NvrReLayRecordType::noRecord;
    } else {
      const auto member = nvr_record::fromValue(*model.recMode);
      if (!member) return Out::failure(member.errorCode, member.errorMessage);
      model.recordType = *member.value;
    }
  }
  return Out::success(std::move(model));
}

nlohmann::json NvrVideoConfModel::toJson() const {
  const auto orNull = [](const auto& value) { return value ? nlohmann::json(*value) : nlohmann::json(nullptr); };
  return {{"chn", orNull(chn)}, {"rec_mode", orNull(recMode)}, {"rec_cus", orNull(recCus)},
          {"audio_enable", orNull(audioEnable)}};
}

}  // namespace pages
