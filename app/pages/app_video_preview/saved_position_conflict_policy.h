// What happens when a device is dropped on a cell that another owner saved: the
// user's remembered choice ("desktop_live_saved_position_conflict_policy" in the
// settings box: "cancel", "occupy" or "automatic"), else the conflict dialog's answer,
// remembered when the user ticked the box.
#pragma once

#include <QCoroTask>
#include <memory>
#include <optional>
#include <string>

#include "core/kv_store.h"
#include "widgets/message_dialog/saved_position_conflict_dialog.h"

namespace pages {

using widgets::LiveSavedPositionConflictAction;
using widgets::LiveSavedPositionConflictResult;

// Where the policy asks: the shared conflict dialog (widgets::
// showLiveSavedPositionConflictDialog) unless a test puts its own in.
class SavedPositionConflictDialog {
 public:
  virtual ~SavedPositionConflictDialog() = default;
  virtual QCoro::Task<LiveSavedPositionConflictResult> show() = 0;

  // The shared dialog over the root navigator's window.
  static std::shared_ptr<SavedPositionConflictDialog> shared();
};

class SavedPositionConflictPolicy {
 public:
  static constexpr const char* kKey = "desktop_live_saved_position_conflict_policy";

  static const char* nameOf(LiveSavedPositionConflictAction action);
  // The action whose name equals the stored value exactly; none otherwise.
  static std::optional<LiveSavedPositionConflictAction> parse(const std::optional<core::KvValue>& stored);

  explicit SavedPositionConflictPolicy(core::KvStore& box) : box_(box) {}

  std::optional<LiveSavedPositionConflictAction> remembered() const;
  [[nodiscard]] bool remember(LiveSavedPositionConflictAction action);
  // The remembered action at once; without one, cancel when there is no window to
  // show the dialog in (`dialog` null), else the dialog's answer (remembered first
  // when asked to).
  QCoro::Task<LiveSavedPositionConflictAction> resolve(SavedPositionConflictDialog* dialog);

 private:
  core::KvStore& box_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace pages
