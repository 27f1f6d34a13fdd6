// The columns the add-device list's header and rows share: their relative widths in
// one table, and the row layout that applies them.
#pragma once

#include <array>

class QHBoxLayout;
class QWidget;

namespace pages::app_add_device {

enum class AddListColumn { check, order, id, uid, type, ip, version, operation, status };
inline constexpr std::array<int, 9> kAddListStretch{2, 3, 8, 8, 8, 8, 8, 6, 10};

// Puts `widget` into `row` with its column's stretch.
void addColumn(QHBoxLayout& row, AddListColumn column, QWidget* widget);

}  // namespace pages::app_add_device
