// The avatar of an NVR in the device lists: the base-station picture when the NVR
// reports the base UI, the plain NVR picture otherwise, fitted into a square.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

namespace model {
class DeviceModel;
}

namespace widgets {

class NvrHostAvatar final : public QWidget {
  Q_OBJECT
 public:
  explicit NvrHostAvatar(std::shared_ptr<model::DeviceModel> model, int size = 40, QWidget* parent = nullptr);

  // The asset shown now.
  std::string picture() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::shared_ptr<model::DeviceModel> model_;
};

}  // namespace widgets
