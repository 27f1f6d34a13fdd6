// A widget that paints the newest frame of one texture, scaled to fit, as soon as
// the texture marks a new frame.
#pragma once

#include <QWidget>
#include <cstdint>

namespace engine {

class TextureSource;

class TextureView : public QWidget {
  Q_OBJECT
 public:
  TextureView(TextureSource* source, QWidget* parent = nullptr);
  ~TextureView() override;
  void setTextureId(int64_t texture_id);  // 0: show nothing
  int64_t textureId() const { return texture_id_; }
  int framesShown() const { return frames_shown_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TextureSource* source_;
  int64_t texture_id_ = 0;
  int subscription_ = -1;
  int frames_shown_ = 0;
};

}  // namespace engine
