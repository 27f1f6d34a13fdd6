/*
 * Builds a guest page that tests can drive without a network. The constructor fills a service
 * environment with scripted callbacks, then routes to the page in a navigator inside a shown
 * window. Callbacks capture the world itself, so it has to stay in place while the service lives.
 * Teardown removes the window before the service and media the page was built on.
 */
#include "page_share_guest_page_world.h"

#include <QVBoxLayout>

#include "core/overlay_messages.h"
#include "core/placeholder_page.h"
#include "page_share/page_share_error.h"

namespace pages::guest_page_test {

PageWorld::PageWorld(std::function<void()> onExit, QSize size) {
  box_ = core::KvStore::open(dir_.filePath("settings.sqlite").toStdString());
  protector_ = core::SecretProtector::open(dir_.filePath("secret.key").toStdString());
  media = std::make_shared<services::PageShareGuestMediaService>(factory, devices, [this] { return box_.get(); });
  services::PageShareGuestEnvironment environment;
  environment.settingsBox = [this] { return box_.get(); };
  environment.preferences = []() -> const core::KvStore* { return nullptr; };
  environment.protector = [this] { return protector_; };
  environment.userProvider = []() -> model::IUserProvider* { return nullptr; };
  environment.hostName = [] { return QStringLiteral("test-receiver"); };
  // Counts the attempt, then reports failure twice: through the text and through a null browse.
  // The caller has to pass a string for `error`.
  environment.startBrowse = [this](page_share::mdns::MdnsBrowser::Handlers, std::string* error) {
    ++browses;
    *error = "no responder";
    return std::unique_ptr<services::PageShareGuestBrowse>();
  };
  environment.queryList =
      [](page_share::PageShareLanEndpoint) -> QCoro::Task<services::PageShareGuestPublicListAnswer> {
    co_return services::PageShareGuestPublicListAnswer::success({});
  };
  environment.connectSocket =
      [this](page_share::PageShareLanEndpoint) -> QCoro::Task<services::PageShareGuestSignalSocket::Result> {
    ++connects;
    co_return services::PageShareGuestSignalSocket::Result::failure(
        page_share::PageShareError::state("page share connection refused"));
  };
  environment.media = media;
  service = std::make_unique<services::PageShareGuestService>(std::move(environment));

  window_ = std::make_unique<QWidget>();
  window_->resize(size);
  auto* fill = new QVBoxLayout(window_.get());
  fill->setContentsMargins(0, 0, 0, 0);
  core::RouteTable table{
      {QStringLiteral("/login"), [] { return new core::PlaceholderPage(QStringLiteral("AppLoginPage")); }, {}, false},
      {QString::fromLatin1(PageShareGuestPage::kRoute),
       [this, onExit] {
         // Runs when the navigator builds the route, so service and media have to exist by then;
         // until then page_ is null.
         page_ = new PageShareGuestPage(*service, *media, onExit);
         return static_cast<QWidget*>(page_);
       },
       {},
       true}};
  navigator_ = new core::Navigator(std::move(table));
  fill->addWidget(navigator_);
  core::Navigator::setRoot(navigator_);
  navigator_->pushNamed(QStringLiteral("/login"));
  // Pushed above "/login", so leavePage() has a route to go back to.
  navigator_->pushNamed(QString::fromLatin1(PageShareGuestPage::kRoute));
  window_->show();
  (void)QTest::qWaitForWindowExposed(window_.get());
  settle();
}

PageWorld::~PageWorld() {
  core::Snack::hide();
  // Clears the root only while it is still this navigator, so one installed since stays.
  if (core::Navigator::root() == navigator_) core::Navigator::setRoot(nullptr);
  // The layout made the navigator a child of the window, so it is deleted here too, with service
  // and media still alive.
  window_.reset();
  settle(20);
}

// page() dereferences page_, so it must not be called after this.
void PageWorld::leavePage() {
  (void)navigator_->pop();
  page_ = nullptr;
  navigator_->flushDisposals();
  settle();
}

// Ids derive from the title: "A" gives "sender-A" and "session-A", the same pair as
// joinedShare("A"), so a listed share and a joined one match. Equal titles give equal ids.
page_share::PageSharePublicSummary publicShare(const std::string& title, int64_t page, bool receiverAvailable,
                                               bool requiresPassword) {
  page_share::PageSharePublicSummary summary;
  summary.senderInstanceId = "sender-" + title;
  summary.sessionId = "session-" + title;
  summary.title = title;
  summary.senderDisplayName = "Front desk";
  summary.page = page;
  summary.receiverAvailable = receiverAvailable;
  summary.requiresPassword = requiresPassword;
  summary.permissions.listenDeviceAudio = true;
  summary.endpoint.host = "127.0.0.1";
  summary.endpoint.port = 9;
  summary.endpoint.senderInstanceId = summary.senderInstanceId;
  return summary;
}

services::PageShareGuestConnection joinedShare(const std::string& title) {
  services::PageShareGuestConnection connection;
  connection.sessionId = "session-" + title;
  connection.senderInstanceId = "sender-" + title;
  connection.title = title;
  connection.layoutType = 1;
  return connection;
}

}  // namespace pages::guest_page_test
