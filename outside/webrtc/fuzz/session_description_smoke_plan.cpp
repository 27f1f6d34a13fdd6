// What the session-description smoke test feeds its fuzz target: offers and answers
// as peers write them (the first byte picks the type), mutated, and random text.
#include "fuzz_smoke.h"

FuzzSmokePlan sessionDescriptionSmokePlan() {
  const std::string text =
      "v=0\r\no=- 7200120130648677372 0 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\na=group:BUNDLE video0 audio1\r\n"
      "m=video 9 UDP/TLS/RTP/SAVPF 96\r\nc=IN IP4 0.0.0.0\r\na=sendonly\r\na=rtpmap:96 VP8/90000\r\n"
      "a=mid:video0\r\nm=audio 0 UDP/TLS/RTP/SAVPF 97\r\na=sendrecv\r\na=rtpmap:97 OPUS/48000/2\r\n";
  FuzzSmokePlan plan =
      textSmokePlan({std::string(1, '\0') + text, std::string(1, '\1') + text, std::string(1, '\2') + "v=0\n"},
                    "v=osmtca:\r\n 0", std::string("=\r\nv\0", 5));
  plan.inputs = 20000;
  return plan;
}
