// What the receiver page's parts (the join workspace, the history view and the guide,
// the connected workspace) ask of the page itself: the password prompt, the join
// results' messages, the snack messages, whether a join runs and the empty state.
#pragma once

#include <QCoroTask>
#include <QIcon>
#include <QString>
#include <optional>

#include "page_share/page_share_enums.h"

class QWidget;

namespace pages {

class PageShareGuestPageContext {
 public:
  virtual ~PageShareGuestPageContext() = default;

  // The modal password prompt: the text as typed (not trimmed), or none when cancelled.
  virtual QCoro::Task<std::optional<QString>> requestPassword() = 0;
  // The message of a join that did not succeed.
  virtual QString joinStatusLabel(page_share::PageShareJoinStatus status) const = 0;
  // A snack message titled "接收分享".
  virtual void showMessage(const QString& text) = 0;
  // The service's join is connecting or waiting for approval.
  virtual bool isJoining() const = 0;
  // The page is still on screen (a join's result after it went shows nothing).
  virtual bool isShown() const = 0;
  // The empty state of a list: the icon and the text, or only the text below 72 high.
  virtual QWidget* buildEmptyState(const QIcon& icon, const QString& text, QWidget* parent) = 0;
};

}  // namespace pages
