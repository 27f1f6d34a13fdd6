// A test suite that shares one cloudsim among its tests: started before the suite's
// first test and stopped after its last. With `SuiteLog::on` the app log writes into
// a folder of the suite's own for as long (tests decode it to look for credentials).
// Tests assert `sim_->started()` in their SetUp.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "cloudsim_fixture.h"
#include "logging/kq_log.h"
#include "logging/kq_log_config.h"

namespace cloud_api::testing {

enum class SuiteLog { off, on };

template <SuiteLog log = SuiteLog::off>
class CloudsimSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sim_ = std::make_unique<testsupport::CloudsimFixture>();
    if constexpr (log == SuiteLog::on) {
      logDir_ = std::make_unique<QTemporaryDir>();
      KQLog::init({.folder = logDir_->path().toStdString(), .prefix = "KQLog-"});
    }
  }
  static void TearDownTestSuite() {
    if constexpr (log == SuiteLog::on) {
      KQLog::shutdown();
      logDir_.reset();
    }
    sim_.reset();
  }

  static inline std::unique_ptr<testsupport::CloudsimFixture> sim_;
  static inline std::unique_ptr<QTemporaryDir> logDir_;
};

}  // namespace cloud_api::testing
