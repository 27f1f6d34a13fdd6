// Base of every page controller. It holds the page's state object as a reactive
// value and registers the logic classes mixed into it under the tag of its state type,
// remembering each locator key in putKeys; onClose deletes those registrations again.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/controller.h"
#include "core/rx.h"
#include "core/service_locator.h"
#include "core/type_name.h"

namespace core {

template <typename State>
class SuperPutController : public FullLifeCycleController {
 public:
  SuperPutController() : SuperPutController(std::make_shared<State>()) {}
  explicit SuperPutController(std::shared_ptr<State> state) : state_(std::move(state)) {}

  State& state() { return *state_.value(); }
  const State& state() const { return *state_.value(); }
  // Replacing the state object notifies the listeners of stateRx().
  Rx<std::shared_ptr<State>>& stateRx() { return state_; }

  const std::vector<std::string>& putKeys() const { return put_keys_; }

  // The tag of this page's registrations: the name of its state type.
  static std::string tag() { return typeName<State>(); }
  static std::string getKey(const std::string& typeName, const std::string& tag) {
    return Locator::keyOf(typeName, tag);
  }

  // Registers `instance` as T under tag() at once. An object owned elsewhere (usually
  // this controller itself, under one of its bases) is registered by reference.
  template <typename T>
  void lazyPut(T& instance) {
    locator().template putRef<T>(instance, tag());
    remember(getKey(typeName<T>(), tag()), &instance);
  }
  template <typename T>
  void lazyPut(std::shared_ptr<T> instance) {
    T& registered = locator().template put<T>(std::move(instance), tag());
    remember(getKey(typeName<T>(), tag()), &registered);
  }

  void onInit() override { FullLifeCycleController::onInit(); }
  // Deletes this controller's registrations in the order they were made. Keys that are
  // gone already, or that now hold another instance (a successor registered while this
  // controller was being replaced), are skipped.
  void onClose() override {
    const auto keys = std::move(put_keys_);
    const auto instances = std::move(put_instances_);
    put_keys_.clear();
    put_instances_.clear();
    for (size_t i = 0; i < keys.size(); ++i) {
      if (locator().holds(keys[i], instances[i])) locator().deleteByKey(keys[i]);
    }
    FullLifeCycleController::onClose();
  }

 protected:
  virtual Locator& locator() const { return Locator::global(); }

 private:
  void remember(std::string key, const void* instance) {
    put_keys_.push_back(std::move(key));
    put_instances_.push_back(instance);
  }

  Rx<std::shared_ptr<State>> state_;
  std::vector<std::string> put_keys_;
  std::vector<const void*> put_instances_;  // what each key was given, by position
};

}  // namespace core
