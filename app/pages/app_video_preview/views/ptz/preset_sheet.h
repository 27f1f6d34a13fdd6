// The preset tab of the device-list panel's PTZ section, for the live page's selected
// device, top to bottom: the cruise buttons, the preset title with its edit button, the
// five preset tiles, the pick hint, and the watch-position row with its explanation.
// It keeps nothing of its own: each piece follows the state fields it reads and is
// built again when they change; every tap goes to the preset operations of the live
// page controller.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

namespace model {
class DeviceModel;
}

namespace pages {

class AppVideoPreviewState;
class CoalescedCall;
class PresetSheetLogic;
class PresetSheetTile;
struct TheRightContext;

class PresetSheet final : public QWidget {
  Q_OBJECT
 public:
  PresetSheet(PresetSheetLogic& logic, AppVideoPreviewState& state, QWidget* parent = nullptr);

  // The tile of a slot (0..4), null before the grid is built.
  PresetSheetTile* tile(int slot) const;
  // Builds every piece again from the state now (it does so by itself on changes).
  void rebuild();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The device whose presets are shown: the preset target, else the selected entry's own.
  std::shared_ptr<model::DeviceModel> shownDevice() const;
  void followSelection();
  void buildCruiseRow();
  void buildTitleRow();
  void buildGrid();
  void buildPickHint();
  void buildWatchSection();
  void layOutGrid();

  PresetSheetLogic& logic_;
  AppVideoPreviewState& state_;
  QWidget* cruiseRow_;
  QWidget* titleRow_;
  QWidget* grid_;
  QWidget* pickHint_;
  QWidget* watchSection_;
  CoalescedCall* cruiseCall_;
  CoalescedCall* titleCall_;
  CoalescedCall* gridCall_;
  CoalescedCall* watchCall_;
  QObject* selectionOwner_ = nullptr;
  QPointer<QWidget> watchedWindow_;
};

// The PTZ section's body for the preset tab; null when the panel does not run on the
// live page's controller.
QWidget* buildPresetSheet(const TheRightContext& context);

}  // namespace pages
