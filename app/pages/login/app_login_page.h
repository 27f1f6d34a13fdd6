// The page of "/login": the login screen of the running edition (two columns with the
// edition's left panel, the Pexo card or the Faldor panel), the 40-pixel strip that
// moves the window, the caption buttons (file player for "Ruvo Pro", language, close),
// the login column with its password form, QR and quick-login views, and the account
// history list in its three placements.
#pragma once

#include <QPointer>
#include <QWidget>

#include "core/page_view.h"
#include "pages/login/app_login_logic.h"

class QStackedWidget;

namespace pages {

class AccountTextField;
class AccountHistoryList;

// The edition switches of the page, by the package app name.
struct LoginEdition {
  std::string appName;
  bool pexo() const { return appName == "Pexo"; }
  bool faldor() const { return appName == "Faldor"; }
  bool corvane() const { return appName == "Corvane Durud"; }
  bool zelmora() const { return appName == "Zelmora"; }
  bool tebrano() const { return appName == "Tebrano"; }
  bool filePlayerButton() const { return appName == "Ruvo Pro"; }
  bool pageShareGuestButton() const { return appName == "Ruvo Pro"; }
  // Corvane Durud with the polygon configuration's whole-page cover on.
  bool wholePagePolygons() const;
  static LoginEdition current();
};

// Layout numbers of the editions (window width W, height H).
struct LoginGeometry {
  // The Pexo card: 0.48 W within 380..520.
  static int pexoCardWidth(int windowWidth);
  // The Faldor panel: 0.72 W up to 480 by 0.78 H up to 340; fields w - 96 up to 378.
  static QSize faldorPanel(QSize window);
  static int faldorFieldWidth(int panelWidth);
  // The Corvane Durud panel's side inset: 0.09 of its width within 36..56.
  static int corvaneInset(int panelWidth);
  // The history list: 48 per entry, at most 260.
  static int historyHeight(size_t entries);

  // Where the history list of `listHeight` goes, in window coordinates (top inset 0).
  // Default form: `topOff` is the input's top + 10; the list lies over the login
  // column's form area (below its 40-pixel gap), 20 in from both sides, `topOff` down.
  static int historyTopOff(QRect input) { return input.top() + 10; }
  static QRect historyDefault(QRect input, QRect column, int listHeight, int windowHeight);
  // Faldor form: a frame at the input's left and width, 6 below its bottom in the keyed
  // stack; the list 20 in from both sides and `topOff` (0 counts as 10) down the frame,
  // its height capped by the window below: H - stack top - frame top - 12, at least 0.
  static QRect historyFollowing(QRect inputInStack, QRect stack, int listHeight, int windowHeight, int topOff);
  // Pexo card: at the input's bottom-left corner, as wide as the card's inner width.
  static QRect historyInline(QRect input, int cardWidth, int listHeight);
};

class AppLoginPage final : public core::GetPageView<AppLoginLogic> {
  Q_OBJECT
 public:
  static constexpr int kStripHeight = 40;
  explicit AppLoginPage(QWidget* parent = nullptr);

  // Starts the running executable with "--file-player" (detached); false when it failed.
  static bool openFilePlayerFromLogin();

 protected:
  QWidget* buildLayout() override;
  void onBlankTap() override;
  void resizeEvent(QResizeEvent* event) override;
  // A content built again (after a language change) gets its size from the layout
  // without a resize of the page: its overlays are placed when it does.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildMainContent(AppLoginLogic& logic);
  QWidget* buildLeftPanel();
  QWidget* buildLoginContent(AppLoginLogic& logic, bool faldorForm);
  QWidget* buildPasswordLogin(AppLoginLogic& logic, bool faldorForm);
  QWidget* buildQRCodeLogin(AppLoginLogic& logic);
  QWidget* buildQuickLogin(AppLoginLogic& logic);
  QWidget* buildPexoMainContent(AppLoginLogic& logic);
  QWidget* buildFaldorLoginPanel(AppLoginLogic& logic);
  QWidget* buildBottom(AppLoginLogic& logic);
  QWidget* buildTitleButtons();
  void placeOverlays();
  void showLanguageDialog();

  LoginEdition edition_;
  QPointer<QWidget> root_;
  QPointer<QWidget> strip_;
  QPointer<QWidget> wholePage_;  // the whole-page polygon background, when shown
  QPointer<QWidget> buttons_;
  QPointer<AccountHistoryList> history_;
  QPointer<QWidget> accountAnchor_;
  QPointer<QWidget> loginColumn_;  // default placement: the column's form area
  QPointer<QWidget> faldorStack_;  // following placement: the keyed form stack
  QPointer<QWidget> pexoCard_;     // inline placement: the card's inner width
};

// Registers the page and its binding under "/login".
void registerLoginPage();

}  // namespace pages
