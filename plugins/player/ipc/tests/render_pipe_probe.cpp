// A consumer process of the render pipe for the tests of the producer's side: it
// connects when told ("connect <pipe> <scene texture>", also a second time), shows
// every text it gets ("text: …"), pulls its texture as a view does whenever a frame is
// marked (with --view), and writes the texture's picture to a file when told
// ("dump <path>": width and height as 32-bit numbers, then the RGBA rows). "quit" ends it.
#include <atomic>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "ipc/render_pipe_consumer.h"
#include "ipc_test_support.h"

namespace {

std::mutex g_output;

void Say(const std::string& line) {
  std::lock_guard<std::mutex> guard(g_output);
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const bool view = argc > 1 && std::string(argv[1]) == "--view";
  ipctest::PullingTextures textures;
  ipc::RenderPipeConsumer consumer(textures);
  std::mutex pulling;
  std::atomic<bool> running{true};
  std::thread viewer([&] {
    int seen = -1;
    int64_t texture = -1;
    while (running) {
      const int64_t id = consumer.receivedTextureId();
      if (view && id >= 0 && (id != texture || textures.marks(id) != seen)) {
        texture = id;
        seen = textures.marks(id);
        std::lock_guard<std::mutex> guard(pulling);
        (void)textures.pull(id);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "connect") {
      std::string pipe;
      int64_t scene = -1;
      words >> pipe >> scene;
      const std::string arguments = nlohmann::json{{"pipName", pipe}, {"fromSceneTextureId", scene}}.dump();
      const bool connected = consumer.CreateIpcClient(arguments, [](const std::string& text) { Say("text: " + text); });
      Say(std::string("connected ") + (connected ? "1" : "0"));
    } else if (command == "dump") {
      std::string path;
      words >> path;
      std::optional<ipctest::PullingTextures::Picture> picture;
      {
        std::lock_guard<std::mutex> guard(pulling);
        const int64_t id = consumer.receivedTextureId();
        if (id >= 0) picture = textures.pull(id);
      }
      if (!picture) {
        Say("dumped none");
        continue;
      }
      std::ofstream out(path, std::ios::binary);
      const uint32_t size[2] = {static_cast<uint32_t>(picture->width), static_cast<uint32_t>(picture->height)};
      out.write(reinterpret_cast<const char*>(size), sizeof size);
      out.write(reinterpret_cast<const char*>(picture->rgba.data()), static_cast<std::streamsize>(picture->rgba.size()));
      out.close();
      Say("dumped " + std::to_string(size[0]) + " " + std::to_string(size[1]));
    } else if (command == "quit") {
      break;
    }
  }
  running = false;
  viewer.join();
  return 0;
}
