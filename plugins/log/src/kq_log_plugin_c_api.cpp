#include "kq_log/kq_log_plugin_c_api.h"

#include "kq_log_plugin.h"

extern "C" void KqLogPluginCApiRegisterWithRegistrar(EnginePluginRegistrarRef registrar) {
  kq_log::KqLogPlugin::RegisterWithRegistrar(engine::PluginRegistrar::FromRef(registrar));
}
