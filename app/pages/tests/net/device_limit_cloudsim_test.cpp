// The device restriction asked of cloudsim through the main API client, for the
// signed-in user of the account provider.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "await_task.h"
#include "cloud_api/app_web_api/app_web_api.h"
#include "cloudsim_fixture.h"
#include "core/scoped_locator.h"
#include "cloudsim_settings.h"
#include "core/service_locator.h"
#include "model/records/user_model.h"
#include "pages_test_support.h"
#include "shell/utils/app_local_utils.h"
#include "test_environment.h"

namespace pages {
namespace device_limit_test {

TEST(DeviceLimitCloudsim, TheAnswerIsTheNegatedResultForTheSignedInUser) {
  testsupport::CloudsimFixture sim;
  ASSERT_TRUE(sim.started()) << sim.error();
  QTemporaryDir cache;
  cloud_api::testing::TestWorld world;
  *world.signedIn = cloud_api::testing::user(100001, "ak-owner-7f3c9e21b4");
  cloud_api::AppWebApi::resetInstance();
  cloud_api::AppWebApi::setEnvironment(world.environment(cloud_api::testing::cloudsimSettings(sim, cache.path().toStdString())));

  testing::FakeUserProvider users;
  testsupport::ScopedGlobalLocator locator;  // ends before `users`
  core::Locator::global().putRef<model::IUserProvider>(users);
  EXPECT_EQ(testsupport::awaitTask(shell::AppLocalUtils::checkDeviceLimitToOEMID("NVRB-000202-LMNPQ")), false)
      << "nobody signed in: not refused";

  users.user = testing::userNamed(100001, "owner@example.com");
  users.user->authKey = "ak-owner-7f3c9e21b4";
  // cloudsim answers "result" true for a device it marks restricted, false for others.
  EXPECT_EQ(testsupport::awaitTask(shell::AppLocalUtils::checkDeviceLimitToOEMID("NVRB-000202-LMNPQ")), false);
  EXPECT_EQ(testsupport::awaitTask(shell::AppLocalUtils::checkDeviceLimitToOEMID("RVXA-000101-KQWTE")), true);
  const auto asked = sim.requestsTo("/rule/restrict_client");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked.back()["body"]["did"], "RVXA-000101-KQWTE");

  cloud_api::AppWebApi::resetInstance();
}

}  // namespace device_limit_test
}  // namespace pages
