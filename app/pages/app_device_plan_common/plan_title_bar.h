// The title row of the plan dialog's pages: a back button (the dialog's back) and the
// centred "定时管理", balanced on the right.
#pragma once

#include <QString>

class QHBoxLayout;

namespace pages {

// `backName` names the back button, for tests.
QHBoxLayout* planDialogTitleBar(const QString& backName);

}  // namespace pages
