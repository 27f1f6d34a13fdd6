/*
 * Empties the maps of the control state together, so no batch entry, busy mark or pending export
 * path is left to affect a later batch.
 */
#include "widgets/file_panel/file_panel_control_state.h"

namespace widgets {

void ReplayTimelineFilePanelControlState::clear() {
  deviceBatchCancelFlags.clear();
  batchFileCompleters.clear();
  batchCurrentFileNameByMainId.clear();
  batchCurrentIsExportByMainId.clear();
  pendingNativeExportMovesByMainId.clear();
  cacheInProgressFilesByDevice.clear();
  cacheCompletedFilesByDevice.clear();
  operationIsExportByMainId.clear();
  operationMessagesByMainId.clear();
  operationBusyByMainId.clear();
}

}  // namespace widgets
