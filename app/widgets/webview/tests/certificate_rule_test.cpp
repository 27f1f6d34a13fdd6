// The web view's certificate rule over cloudsim's test CA and server certificate: the
// refused chain is accepted only for the trusted host, verified against the extra CA
// and named by the leaf; a real page served by cloudsim loads through it and fails
// without it.
#include "widgets/webview/certificate_rule.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

#include "cloudsim_fixture.h"
#include "widgets/webview/app_webview.h"

namespace widgets {
namespace {

QList<QSslCertificate> pem(const std::filesystem::path& path) {
  QFile file(QString::fromStdString(path.string()));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QSslCertificate::fromData(file.readAll(), QSsl::Pem);
}

TEST(CertificateRuleTest, OnlyTheTrustedHostWithAVerifiedChainThatNamesItIsAccepted) {
  const QList<QSslCertificate> ca = pem(testsupport::CloudsimFixture(testsupport::CloudsimFixture::Options{}).caPath());
  const QList<QSslCertificate> server = pem(testsupport::CloudsimFixture::serverCertificatePath());
  ASSERT_EQ(ca.size(), 1);
  ASSERT_EQ(server.size(), 1);
  QList<QSslCertificate> tooLong;
  for (qsizetype i = 0; i <= kMaxPresentedChain; ++i) tooLong << server.front();
  struct Case {
    const char* name;
    WebviewTrust trust;
    QString host;
    QList<QSslCertificate> chain;
    bool accepted;
  };
  const Case cases[] = {
      {"trusted address, chain from the CA", {"127.0.0.1", ca}, "127.0.0.1", server, true},
      {"trusted name, case aside", {"LOCALHOST", ca}, "localhost", server, true},
      {"another host than the trusted one", {"127.0.0.1", ca}, "127.0.0.2", server, false},
      {"trusted host the leaf does not name", {"127.0.0.9", ca}, "127.0.0.9", server, false},
      {"no extra authority", {"127.0.0.1", {}}, "127.0.0.1", server, false},
      {"the leaf is no authority", {"127.0.0.1", server}, "127.0.0.1", server, false},
      {"no trusted host", {"", ca}, "127.0.0.1", server, false},
      {"no chain", {"127.0.0.1", ca}, "127.0.0.1", {}, false},
      {"a chain longer than the cap", {"127.0.0.1", ca}, "127.0.0.1", tooLong, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(acceptsCertificateError(c.trust, c.host, c.chain), c.accepted);
  }
}

TEST(CertificateRuleTest, ADocumentFromCloudsimLoadsWithTheTrustAndFailsWithout) {
  auto fixture = testsupport::CloudsimFixture::defaultFixture();
  fixture["articles"] = {{"terms-1", "<!DOCTYPE html><title>Terms of use</title><p>Be kind.</p>"}};
  testsupport::CloudsimFixture::Options options;
  options.fixture = fixture;
  testsupport::CloudsimFixture cloud(options);
  ASSERT_TRUE(cloud.started()) << cloud.error();
  const QString url = QString::fromStdString(cloud.baseUrl() + "/articlePage/terms-1");

  // Without the trust first: the engine remembers a certificate it was told to accept
  // for the rest of the process.
  AppWebview refused(url);
  QSignalSpy failed(&refused, &AppWebview::loaded);
  refused.resize(400, 300);
  refused.show();
  ASSERT_TRUE(failed.wait(60000));
  EXPECT_FALSE(failed.front().front().toBool());
  EXPECT_NE(refused.view()->title(), QStringLiteral("Terms of use"));

  AppWebview trusted(url, nullptr, WebviewTrust{QStringLiteral("127.0.0.1"), pem(cloud.caPath())});
  QSignalSpy loaded(&trusted, &AppWebview::loaded);
  trusted.resize(400, 300);
  trusted.show();
  ASSERT_TRUE(loaded.wait(60000));
  EXPECT_TRUE(loaded.front().front().toBool());
  EXPECT_TRUE(QTest::qWaitFor([&] { return trusted.view()->title() == "Terms of use"; }, 10000));
}

}  // namespace
}  // namespace widgets
