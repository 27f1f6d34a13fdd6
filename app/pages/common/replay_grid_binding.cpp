/*
 * Mirrors two of the tab state's lists into lists of the grid's type: the constructor copies the
 * present values, and each later change replaces the whole copy.
 */
#include "pages/common/replay_grid_binding.h"

namespace pages {
namespace replay_grid_binding {

std::vector<int64_t> widened(const std::vector<int>& values) { return std::vector<int64_t>(values.begin(), values.end()); }

}  // namespace replay_grid_binding

ReplayGridLists::ReplayGridLists(core::RxList<int64_t>& stateTextureIds, core::RxList<int>& stateSelectedItems) {
  using replay_grid_binding::widened;
  textureIds.assign(stateTextureIds.value());
  // The state's items are int and the grid's int64_t, so they pass through widened() here and at
  // each change.
  selectedItems.assign(widened(stateSelectedItems.value()));
  stateTextureIds.listen(this, [this](const std::vector<int64_t>& ids) { textureIds.assign(ids); });
  stateSelectedItems.listen(this, [this](const std::vector<int>& items) { selectedItems.assign(widened(items)); });
}

}  // namespace pages
