#include "pages/app_video_preview/saved_position_conflict_policy.h"

#include <array>
#include <utility>

#include "logging/kq_log.h"

namespace pages {

namespace saved_position_conflict_policy {

using Action = LiveSavedPositionConflictAction;
constexpr std::array<std::pair<Action, const char*>, 3> kNames{{
    {Action::cancel, "cancel"},
    {Action::occupy, "occupy"},
    {Action::automatic, "automatic"},
}};

class SharedConflictDialog final : public SavedPositionConflictDialog {
 public:
  QCoro::Task<LiveSavedPositionConflictResult> show() override {
    return widgets::showLiveSavedPositionConflictDialog(nullptr);
  }
};

}  // namespace saved_position_conflict_policy

std::shared_ptr<SavedPositionConflictDialog> SavedPositionConflictDialog::shared() {
  return std::make_shared<saved_position_conflict_policy::SharedConflictDialog>();
}

const char* SavedPositionConflictPolicy::nameOf(LiveSavedPositionConflictAction action) {
  for (const auto& [value, name] : saved_position_conflict_policy::kNames)
    if (value == action) return name;
  return "cancel";
}

std::optional<LiveSavedPositionConflictAction> SavedPositionConflictPolicy::parse(
    const std::optional<core::KvValue>& stored) {
  const auto* text = stored ? std::get_if<std::string>(&*stored) : nullptr;
  if (!text) return std::nullopt;
  for (const auto& [value, name] : saved_position_conflict_policy::kNames)
    if (*text == name) return value;
  return std::nullopt;
}

std::optional<LiveSavedPositionConflictAction> SavedPositionConflictPolicy::remembered() const {
  return parse(box_.get(kKey));
}

bool SavedPositionConflictPolicy::remember(LiveSavedPositionConflictAction action) {
  return box_.set(kKey, nameOf(action));
}

QCoro::Task<LiveSavedPositionConflictAction> SavedPositionConflictPolicy::resolve(SavedPositionConflictDialog* dialog) {
  if (const auto action = remembered()) co_return *action;
  if (!dialog) co_return LiveSavedPositionConflictAction::cancel;
  std::weak_ptr<int> life = life_;
  auto shown = dialog->show();
  const LiveSavedPositionConflictResult result = co_await std::move(shown);
  if (result.remember && !life.expired() && !remember(result.action))
    KQLog::warn(std::string("保存位置冲突策略写入失败 action=") + nameOf(result.action));
  co_return result.action;
}

}  // namespace pages
