// The centre of the add-device page: the devices the local-network search found (or
// the page's filtered subset) as hover rows with dividers, the search progress, or
// the empty notice. Rebuilt from the page's state on every change; keeps nothing.
#pragma once

#include <QWidget>
#include <vector>

class QVBoxLayout;

namespace widgets {

class CenterContentLogic;
struct WiredModel;
class AppAddDeviceState;

// The list the centre content shows: the filtered list when it has devices or a filter
// is chosen, else every found device.
const std::vector<WiredModel>& shownDevices(const AppAddDeviceState& state);

class CenterContentWidget final : public QWidget {
  Q_OBJECT
 public:
  enum class Content { noDevices, searching, list };

  // `logic` is the add-device controller's role; it must outlive the widget.
  explicit CenterContentWidget(CenterContentLogic& logic, QWidget* parent = nullptr);

  Content content() const { return content_; }
  // The progress line above a non-empty list while searching; empty otherwise.
  const QString& progressText() const { return progress_text_; }
  int rowCount() const { return row_count_; }

 private:
  void rebuild();

  CenterContentLogic& logic_;
  QVBoxLayout* column_;
  QWidget* body_ = nullptr;
  Content content_ = Content::noDevices;
  QString progress_text_;
  int row_count_ = 0;
};

}  // namespace widgets
