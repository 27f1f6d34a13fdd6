// A test suite that shares one camsim among its tests: the suite starts it from its
// fixture in SetUpTestSuite (`startCamsim`) and it stops after the suite's last test.
// Each test sees the log entries written from its own start on; a test that changes a
// device for good (its password, a factory reset) has a device of its own in the
// fixture, so the next test finds the others as the fixture made them.
//
//   class MySimTest : public testsupport::CamsimSuite {
//    protected:
//     static void SetUpTestSuite() { startCamsim(nlohmann::json::parse(kFixture)); }
//   };
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "camsim_fixture.h"

namespace testsupport {

class CamsimSuite : public ::testing::Test {
 protected:
  // Each test reads the log from its own start on: what earlier tests made camsim
  // log is not theirs (a whole run of the binary shares camsim among them).
  CamsimSuite() {
    if (camsim_) camsim_->markLog();
  }

  static void startCamsim(const nlohmann::json& fixture) {
    std::string error;
    camsim_ = CamsimFixture::start(fixture, &error);
    ASSERT_TRUE(camsim_) << error;
  }
  static void stopCamsim() { camsim_.reset(); }
  static void TearDownTestSuite() { stopCamsim(); }

  static inline std::unique_ptr<CamsimFixture> camsim_;
};

}  // namespace testsupport
