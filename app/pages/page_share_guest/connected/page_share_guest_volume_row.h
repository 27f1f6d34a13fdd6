// The listening volume while a device is being listened to: the volume icon (muted at
// exactly 0), "监听音量", the listened device's title, a slider from 0 to 1.5 in steps of
// 0.05 and the percentage. Every change sets the media service's volume; the end of a
// change (the release of a drag, or a step by key or wheel) also stores it.
#pragma once

#include <QWidget>

class QLabel;
class QSlider;

namespace services {
class PageShareGuestService;
class PageShareGuestMediaService;
}  // namespace services

namespace pages {

inline constexpr double kListeningVolumeStep = 0.05;
inline constexpr int kListeningVolumeSteps = 30;  // 1.5 in steps of 0.05

// "150%" for 1.5: the volume times 100, rounded.
QString listeningVolumePercent(double volume);

class PageShareGuestVolumeRow final : public QWidget {
  Q_OBJECT
 public:
  PageShareGuestVolumeRow(services::PageShareGuestService& service, services::PageShareGuestMediaService& media,
                          QWidget* parent = nullptr);

  QSlider* slider() const { return slider_; }
  bool isMutedIconShown() const { return muted_; }

 private:
  void refresh();
  void sliderMoved(int step);

  services::PageShareGuestService& service_;
  services::PageShareGuestMediaService& media_;
  QLabel* icon_ = nullptr;
  QLabel* device_ = nullptr;
  QSlider* slider_ = nullptr;
  QLabel* percent_ = nullptr;
  bool muted_ = false;
};

}  // namespace pages
