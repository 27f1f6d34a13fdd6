// The broadcast content dialog (520 × 520): the account's voices with "添加声音" (a
// ".wav" picked and uploaded, then the lists again), the built-in voices after "关闭",
// the current voice marked. A tap on a voice closes the dialog and sends it.
#pragma once

#include <QCoroTask>
#include <QDialog>
#include <functional>
#include <optional>

#include "pages/app_device_ai_detection/broadcast/broadcast_voices.h"

class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace pages {

class BroadcastVoiceDialog final : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kContentSide = 520;
  // The file the user picked, or nothing when cancelled.
  using FilePicker = std::function<std::optional<QString>(QWidget* parent)>;

  // `selected` is the row's current name (normalised); `hasDevice` and `slot` say
  // whether the lists are asked at all.
  BroadcastVoiceDialog(bool hasDevice, model::VoiceType slot, std::function<QString()> selected,
                       QWidget* parent = nullptr);
  ~BroadcastVoiceDialog() override;

  void setFilePicker(FilePicker picker) { picker_ = std::move(picker); }
  // The voice tapped, once the dialog closed with it.
  const std::optional<model::VoiceModel>& picked() const { return picked_; }
  bool loading() const { return loading_; }
  bool uploading() const { return uploading_; }
  const std::optional<broadcast::DesktopBroadcastVoiceOptions>& options() const { return options_; }

  QCoro::Task<void> load();
  QCoro::Task<void> uploadCustomVoice();
  // Picks a file and uploads it: false when cancelled, not a ".wav" or refused.
  QCoro::Task<bool> _pickAndUploadCustomVoice();

  // The system's file-open dialog with "选择" and no filter.
  static std::optional<QString> pickWithFileDialog(QWidget* parent);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();
  QWidget* voiceTile(const model::VoiceModel& voice, const QString& objectName);

  bool hasDevice_;
  model::VoiceType slot_;
  std::function<QString()> selected_;
  FilePicker picker_ = &BroadcastVoiceDialog::pickWithFileDialog;
  std::optional<broadcast::DesktopBroadcastVoiceOptions> options_;
  std::optional<model::VoiceModel> picked_;
  bool loading_ = false;
  bool uploading_ = false;
  bool started_ = false;
  bool closed_ = false;
  int loadNumber_ = 0;
  QStackedWidget* body_ = nullptr;
  QVBoxLayout* list_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// Opens the dialog for a detection and sends the voice picked.
QCoro::Task<void> openBroadcastVoiceDialog(std::shared_ptr<model::DeviceModel> device, std::string itemId,
                                           model::VoiceType slot, core::RxMap<std::string, std::string>& names,
                                           core::Rx<bool>& saving);

}  // namespace pages
