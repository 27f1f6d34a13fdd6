// A test suite that shares one camsim among its tests: the suite starts it from its
// fixture in SetUpTestSuite (`startCamsim`) and it stops after the suite's last test.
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
