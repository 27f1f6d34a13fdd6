// The device audio overlay over the shared picture: the sender's cell layout repeated
// from the project's one layout table, one cell for each device target of the joined
// share placed by its cell index. Cells without a target are not there: the overlay's
// mask lets the pointer through to the picture. One cell at a time counts as hovered.
#pragma once

#include <QWidget>
#include <map>

namespace services {
class PageShareGuestService;
}

namespace pages {

class PageShareGuestAudioCell;

class PageShareGuestAudioOverlay final : public QWidget {
  Q_OBJECT
 public:
  explicit PageShareGuestAudioOverlay(services::PageShareGuestService& service, QWidget* parent = nullptr);

  // The cells by cell index; empty when the share shows no overlay.
  const std::map<int, PageShareGuestAudioCell*>& cells() const { return cells_; }
  // The cell under the pointer, -1 for none.
  int hoveredAudioCell() const { return hoveredAudioCell_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void refreshCells();
  void placeCells();
  void setHovered(int cellIndex);

  services::PageShareGuestService& service_;
  std::map<int, PageShareGuestAudioCell*> cells_;
  int layoutType_ = -1;
  int hoveredAudioCell_ = -1;
};

}  // namespace pages
