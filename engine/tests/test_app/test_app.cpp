// A tiny app library for the engine host tests: answers "args" on its channel with
// the arguments it was started with, and counts shutdowns.
#include <QLabel>
#include <QLayout>
#include <QWidget>
#include <memory>

#include "engine/app_entry.h"
#include "engine/method_channel.h"

namespace {
std::unique_ptr<engine::MethodChannel> g_channel;
int g_shutdowns = 0;
}  // namespace

extern "C" __attribute__((visibility("default"))) int engine_app_main(engine::AppContext* context) {
  if (!context || !context->messenger || !context->view || !context->textures) return 2;
  context->view->layout()->addWidget(new QLabel(QStringLiteral("test app"), context->view));
  engine::EncodableList arguments(context->arguments.begin(), context->arguments.end());
  g_channel = std::make_unique<engine::MethodChannel>(context->messenger, "test_app/args");
  g_channel->SetMethodCallHandler(
      [arguments](const engine::MethodCall&, std::unique_ptr<engine::MethodResult> result) {
        result->Success(arguments);
      });
  return 0;
}

extern "C" __attribute__((visibility("default"))) void engine_app_shutdown() {
  ++g_shutdowns;
  g_channel.reset();
}

extern "C" __attribute__((visibility("default"))) int engine_test_app_shutdowns() { return g_shutdowns; }
