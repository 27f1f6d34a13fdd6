// What the response reader's smoke test feeds it: responses by length, in chunks,
// redirects and overlong ones, each behind a control byte, mutated with the bytes the
// parser looks for.
#include "fuzz_smoke.h"

FuzzSmokePlan httpResponseSmokePlan() {
  const std::vector<std::string> responses = {
      "\x05HTTP/1.1 200 OK\r\nContent-Length: 10\r\nContent-Type: video/mp4\r\n\r\n0123456789",
      "\x01HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n3;x=y\r\nabc\r\n0\r\nT: v\r\n\r\n",
      std::string("\x83HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n") + std::string(100, 'a'),
      "\x40HTTP/1.1 302 Found\r\nLocation: https://127.0.0.1/x\r\nContent-Length: 0\r\n\r\n",
      "\x02HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nabcdEXTRA",
      "\x41HTTP/1.0 200 OK\r\n\r\nbody until close",
  };
  FuzzSmokePlan plan = textSmokePlan(responses, "HTP/1.0 2\r\n:;-Content-Length0123456789abcdefTransfer-Encoding",
                                     "\r\n:; 0f-");
  plan.inputs = 20000;
  return plan;
}
