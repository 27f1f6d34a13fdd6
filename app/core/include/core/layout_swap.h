// Puts a widget built again in the place of the old one in a box layout, in one step.
//
// A widget added to a layout whose owner is shown becomes visible only on the next turn
// of the event loop (Qt queues the show). Removing the old widget first and adding the
// new one left the layout without either for that turn: the owner lost the space, what
// lay below moved up, and a press there reached whatever took its place. The swap
// shows the new widget at once and hides the old one, which goes at once or, when the
// swap may run inside one of its own events, on a later turn.
#pragma once

class QBoxLayout;
class QWidget;

namespace core {

enum class OldWidget { deleteNow, deleteLater };

// `fresh` takes `old`'s place in `layout`; with no `old`, it goes in at `index` (-1: at
// the end). `fresh` is shown unless its owner is hidden, and then with its owner.
void swapIntoLayout(QBoxLayout& layout, QWidget* old, QWidget* fresh, OldWidget dispose, int index = -1);

}  // namespace core
