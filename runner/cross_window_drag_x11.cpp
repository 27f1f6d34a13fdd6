/*
 * Marks top-level windows with an X property and looks for that mark under the pointer, so that
 * one process can recognise a drop window of another. All requests go over Qt's own X connection,
 * and those that need an answer wait for it. The property's atom is created only when a window is
 * marked; the lookups merely ask for it, and without an atom no window can be marked.
 */
#include "cross_window_drag_x11.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <memory>

#include "cross_window_drag_bridge.h"

namespace runner {
namespace {

// Windows of other clients are not ours to trust: the walk down stops here.
constexpr int kMaxWindowDepth = 32;

// xcb allocates its replies with malloc, so they are released with free, not delete.
struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// Null without a QGuiApplication or on another platform than X11. The connection belongs to Qt and
// must not be closed here.
xcb_connection_t* Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// The property's atom; XCB_ATOM_NONE when `create` is false and no client made it yet.
xcb_atom_t PropertyAtom(xcb_connection_t* connection, bool create) {
  const std::string_view name = kDropTargetProperty;
  Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, create ? 0 : 1, uint16_t(name.size()), name.data()), nullptr));
  return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Only the reply's type matters: it is none when the window lacks the property, whatever value was
// stored. A window that has vanished meanwhile gives no reply and counts as unmarked.
bool HasProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t atom) {
  Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, atom, XCB_ATOM_ANY, 0, 1), nullptr));
  return reply && reply->type != XCB_ATOM_NONE;
}

}  // namespace

bool MarkDropTargetWindow(QWidget* top_level) {
  xcb_connection_t* connection = Connection();
  if (!connection || !top_level) return false;
  const xcb_atom_t atom = PropertyAtom(connection, true);
  if (atom == XCB_ATOM_NONE) return false;
  const uint32_t one = 1;
  const auto window = xcb_window_t(top_level->winId());
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom, XCB_ATOM_CARDINAL, 32, 1, &one);
  // Qt shares this connection but may not send the buffered request soon; the flush makes the mark
  // visible to other processes.
  xcb_flush(connection);
  return true;
}

bool UnmarkDropTargetWindow(QWidget* top_level) {
  xcb_connection_t* connection = Connection();
  // internalWinId, unlike winId, does not create a native window, which matters when the widget is
  // being torn down.
  if (!connection || !top_level || !top_level->internalWinId()) return false;
  const xcb_atom_t atom = PropertyAtom(connection, false);
  if (atom == XCB_ATOM_NONE) return false;
  xcb_delete_property(connection, xcb_window_t(top_level->internalWinId()), atom);
  xcb_flush(connection);
  return true;
}

bool IsMarkedDropTargetWindow(uint32_t window) {
  xcb_connection_t* connection = Connection();
  if (!connection || window == XCB_WINDOW_NONE) return false;
  const xcb_atom_t atom = PropertyAtom(connection, false);
  return atom != XCB_ATOM_NONE && HasProperty(connection, window, atom);
}

bool DropTargetUnderPointer() {
  xcb_connection_t* connection = Connection();
  if (!connection) return false;
  const xcb_atom_t atom = PropertyAtom(connection, false);
  if (atom == XCB_ATOM_NONE) return false;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (!screen) return false;
  // The pointer may be on another screen: the answer names its root.
  xcb_window_t window = screen->root;
  // Each query names the child of `window` that holds the pointer. Asking the root may give the
  // window manager's frame without the mark, and asking the frame then gives the marked client
  // window. A switch to another screen's root also uses up one round.
  for (int depth = 0; depth < kMaxWindowDepth; ++depth) {
    Reply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, window), nullptr));
    if (!pointer) return false;
    if (!pointer->same_screen) {
      window = pointer->root;
      continue;
    }
    // No child holds the pointer, so the deepest window has been reached without a mark.
    if (pointer->child == XCB_WINDOW_NONE) return false;
    window = pointer->child;
    if (HasProperty(connection, window, atom)) return true;
  }
  return false;
}

}  // namespace runner
