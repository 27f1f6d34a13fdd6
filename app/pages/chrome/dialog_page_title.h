// The title row of a page shown inside a navigator dialog: the bold title in the middle
// and, at the right end, a close button that closes the whole dialog.
#pragma once

#include <QString>

class QHBoxLayout;

namespace pages {

// `titleName` and `closeName` name the two widgets (tests find them by these names).
QHBoxLayout* makeDialogPageTitle(const QString& title, const QString& titleName, const QString& closeName);

}  // namespace pages
