// A scrolling column of keyed rows of fixed heights that makes a row's widget only when
// the row is within 360 px of the visible part, and drops it once it is further away.
// A row whose key stays through a change of the rows keeps its widget (and what the
// widget shows); a new key gets a new widget from the factory. UI thread only.
#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <functional>
#include <map>
#include <vector>

namespace file_player {

class FilePlayerHistoryList final : public QAbstractScrollArea {
  Q_OBJECT
 public:
  static constexpr int kBuildMargin = 360;

  struct Row {
    QString key;
    int height = 0;
  };
  using Factory = std::function<QWidget*(size_t index, QWidget* parent)>;

  explicit FilePlayerHistoryList(QWidget* parent = nullptr);

  void setRows(std::vector<Row> rows, Factory factory);
  // The widget of a row that is built now; null otherwise.
  QWidget* rowWidget(const QString& key) const;
  size_t builtCount() const { return built_.size(); }
  // Scrolls so that the row starts at the top of the view.
  void scrollToRow(const QString& key);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void layoutRows();

  std::vector<Row> rows_;
  std::vector<int> tops_;
  Factory factory_;
  std::map<QString, QWidget*> built_;
};

}  // namespace file_player
