// Empties a layout whose widgets a view rebuilds: each widget is hidden, taken out and
// deleted on the next turn of the event loop (a signal of it may still be running).
#pragma once

class QLayout;

namespace pages {

void clearLayoutItems(QLayout* layout);

}  // namespace pages
