// The join workspace's invite row: the invite-code field (two lines growing to three,
// line breaks allowed, at most 2048 characters, its paste button inside at the right)
// and the filled "加入" button, disabled while a join runs.
#pragma once

#include <QPlainTextEdit>
#include <QWidget>

class QPushButton;
class QToolButton;

namespace services {
class PageShareGuestService;
}

namespace pages {

class PageShareGuestPageContext;

// The invite-code field: at most `kMaxLength` characters, 2 to 3 lines high.
class PageShareGuestInviteField final : public QPlainTextEdit {
  Q_OBJECT

 public:
  static constexpr int kMaxLength = 2048;
  static constexpr const char* kHint = "torvik-share.1...";

  explicit PageShareGuestInviteField(QWidget* parent = nullptr);

  // The text replaced, the caret collapsed at its end.
  void replaceText(const QString& text);
  // A button inside the field at its top right (a child of the field).
  void setSuffix(QWidget* suffix);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void keepWithinLimit();
  void fitHeight();
  void placeSuffix();

  QWidget* suffix_ = nullptr;
};

class PageShareGuestInviteRow final : public QWidget {
  Q_OBJECT

 public:
  PageShareGuestInviteRow(services::PageShareGuestService& service, PageShareGuestPageContext& page,
                          QWidget* parent = nullptr);

  PageShareGuestInviteField* field() const { return field_; }
  QToolButton* pasteButton() const { return paste_; }
  QPushButton* joinButton() const { return join_; }

  // The clipboard's plain text, trimmed, into the field; nothing for an empty clipboard.
  void pasteInviteCode();

 private:
  void refreshJoinButton();

  services::PageShareGuestService& service_;
  PageShareGuestPageContext& page_;
  PageShareGuestInviteField* field_;
  QToolButton* paste_;
  QPushButton* join_;
};

}  // namespace pages
