// The longest time the current thread's event loop went without a turn while watched:
// what a user would see as a frozen window. A zero-interval timer notes every turn of
// the loop (it is measurement, not a timer of the code under test, so it runs on real
// time whatever clock the test installed). `record` keeps the figure as a property of
// the running test, "<name>_longest_stall_us", and prints it; nothing is asserted on it.
#pragma once

#include <gtest/gtest.h>

#include <QTimer>
#include <chrono>
#include <iostream>
#include <string>

namespace testsupport {

class LoopStallWatch {
 public:
  LoopStallWatch() {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] { turn(); });
    last_ = std::chrono::steady_clock::now();
    timer_.start();
  }

  std::chrono::microseconds longest() {
    turn();
    return longest_;
  }

  std::chrono::microseconds record(const std::string& name) {
    const auto figure = longest();
    ::testing::Test::RecordProperty(name + "_longest_stall_us", std::to_string(figure.count()));
    std::cout << "probe " << name << ": longest stall of the event loop " << figure.count() << " us\n";
    return figure;
  }

 private:
  void turn() {
    const auto now = std::chrono::steady_clock::now();
    longest_ = std::max(longest_, std::chrono::duration_cast<std::chrono::microseconds>(now - last_));
    last_ = now;
  }

  QTimer timer_;
  std::chrono::steady_clock::time_point last_;
  std::chrono::microseconds longest_{0};
};

}  // namespace testsupport
