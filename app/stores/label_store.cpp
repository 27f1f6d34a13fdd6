#include "stores/label_store.h"

#include <array>
#include <map>
#include <memory>

#include "core/json_util.h"
#include "stores/preferences.h"

namespace stores {

namespace {

constexpr std::array<LabelBlockSpec, 18> kBlocks{{
    {LabelBlock::Homepage, "HomepageManager", keys::labelHomepage},
    {LabelBlock::AddType, "AddTypeManagers", keys::labelAddType},
    {LabelBlock::Realfunctioninfo, "RealfunctioninfoManager", keys::labelRealfunc},
    {LabelBlock::Homefunction, "HomefunctionManager", keys::labelHomeinfo},
    {LabelBlock::HomefunctionSim, "HomefunctionSimManager", keys::labelHomeSim},
    {LabelBlock::HomefunctionCloud, "HomefunctionCloudManager", keys::labelHomeCloud},
    {LabelBlock::HomefunctionCloudlow, "HomefunctionCloudlowManager", keys::labelHomeCloudlow},
    {LabelBlock::Devinfo, "DevinfoManager", keys::labelDevinfo},
    {LabelBlock::Power, "PowerManager", keys::labelPower},
    {LabelBlock::Health, "HealthManager", keys::labelHealth},
    {LabelBlock::Monitor, "MonitorManager", keys::labelMonitor},
    {LabelBlock::Ai, "AiManager", keys::labelAi},
    {LabelBlock::SettingSet, "SettingSetManager", keys::labelSet},
    {LabelBlock::SetV, "SetVManager", keys::labelSetV},
    {LabelBlock::Time, "TimeManager", keys::labelTime},
    {LabelBlock::Tfsetting, "TfsettingManager", keys::labelTf},
    {LabelBlock::RororIvu, "RororIvuManager", keys::labelRororIvu},
    {LabelBlock::Userinfo, "UserinfoManager", keys::labelUserinfo},
}};

constexpr bool blocksInEnumOrder() {
  for (size_t i = 0; i < kBlocks.size(); ++i) {
    if (static_cast<size_t>(kBlocks[i].block) != i) return false;
  }
  return true;
}
static_assert(blocksInEnumOrder(), "kBlocks must list the blocks in LabelBlock order");

const LabelBlockSpec& specOf(LabelBlock block) { return kBlocks[static_cast<size_t>(block)]; }

}  // namespace

std::span<const LabelBlockSpec> labelBlocks() { return kBlocks; }

LabelStore& LabelStore::of(LabelBlock block) {
  static std::map<LabelBlock, std::unique_ptr<LabelStore>> stores;
  auto& store = stores[block];
  if (!store) store = std::make_unique<LabelStore>(block);
  return *store;
}

LabelStore::LabelStore(LabelBlock block, Preferences* preferences) : block_(block), preferences_(preferences) {}

Preferences& LabelStore::preferences() const { return preferences_ ? *preferences_ : Preferences::instance(); }

std::optional<nlohmann::json> LabelStore::current(std::string_view uid) {
  if (current_) return current_;
  const auto stored = preferences().get(specOf(block_).key, uid);
  if (!stored) return std::nullopt;
  auto json = core::json::parse(*stored);
  if (!json || !json->is_object()) return std::nullopt;
  current_ = std::move(*json);
  return current_;
}

bool LabelStore::saveData(std::string_view uid, const nlohmann::json& fields) {
  if (!fields.is_object()) return false;
  if (!preferences().set(specOf(block_).key, uid, core::json::dump(fields))) return false;
  current_ = fields;
  return true;
}

bool LabelStore::clear(std::string_view uid) {
  current_.reset();
  return preferences().remove(specOf(block_).key, uid);
}

bool LabelStore::flag(std::string_view field) const {
  return current_ ? core::json::valueOr<bool>(*current_, field, false) : false;
}

std::string LabelStore::text(std::string_view field) const {
  if (!current_) return {};
  const auto* value = core::json::member(*current_, field);
  if (!value || value->is_null()) return {};
  return core::json::toString(*value).value_or("");
}

}  // namespace stores
