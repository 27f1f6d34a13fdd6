// A text as a QR code: byte mode, error-correction level L, the smallest version that
// holds it (libqrencode), drawn as black modules on a white square with a quiet zone.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <vector>

namespace widgets {

inline constexpr int kInviteQrSide = 232;
inline constexpr int kQrQuietModules = 4;

// The modules of `text`'s QR code, row by row (true is dark); none when it does not fit.
struct QrMatrix {
  int version = 0;
  int width = 0;  // modules on a side
  std::vector<bool> dark;
  bool isNull() const { return width == 0; }
};
QrMatrix encodeQrMatrix(const QByteArray& bytes);

// `side` x `side` white with the code centred in whole pixels per module, the quiet
// zone of four modules at least around it.
QImage drawQrCode(const QrMatrix& matrix, int side);

class QrCodeView final : public QWidget {
 public:
  explicit QrCodeView(QWidget* parent = nullptr);
  void setText(const QString& text);
  const QrMatrix& matrix() const { return matrix_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QrMatrix matrix_;
};

}  // namespace widgets
