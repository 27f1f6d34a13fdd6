// The media health under the video: a heading (the health text and the sample's time of
// day), the twelve values of the last statistics sample flowing in lines, and the
// sampling error when there was one.
#pragma once

#include <QWidget>
#include <vector>

class QLabel;

namespace services {
class PageShareGuestMediaService;
struct PageShareGuestMediaDiagnostics;
}  // namespace services

namespace pages {

// Label and value of each shown statistic, in the order shown.
struct DiagnosticLine {
  QString label;
  QString value;
};
std::vector<DiagnosticLine> pageShareDiagnosticLines(const services::PageShareGuestMediaDiagnostics& record);

class PageShareGuestDiagnosticsPanel final : public QWidget {
  Q_OBJECT
 public:
  explicit PageShareGuestDiagnosticsPanel(services::PageShareGuestMediaService& media, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();

  services::PageShareGuestMediaService& media_;
  QLabel* icon_ = nullptr;
  QLabel* health_ = nullptr;
  QLabel* time_ = nullptr;
  QLabel* values_ = nullptr;
  QLabel* error_ = nullptr;
};

}  // namespace pages
