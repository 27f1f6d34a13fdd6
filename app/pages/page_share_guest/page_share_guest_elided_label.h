// A one-line label that cuts its text with an ellipsis at its width; the whole text is
// its tooltip while cut.
#pragma once

#include <QLabel>

namespace pages {

class PageShareGuestElidedLabel final : public QLabel {
  Q_OBJECT

 public:
  explicit PageShareGuestElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

  void setFullText(const QString& text);
  QString fullText() const { return full_; }
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void elide();

  QString full_;
};

}  // namespace pages
