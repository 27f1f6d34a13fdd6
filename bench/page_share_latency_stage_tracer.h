// Times pictures inside the WebRTC layer's pipelines, which the layer keeps to itself:
// a GStreamer tracer of this program's own sees every buffer pushed in the process and
// reports "t <stage> <frame> <ns>" when one leaves an element the table names. The
// frame is read from the code of the raw picture (at the encoder's input or the
// decoder's output) and followed by its presentation time.
#pragma once

namespace page_share_latency {

// The sender: "encoded" (out of vp8enc), "payloaded" (the first RTP packet out of
// rtpvp8pay).
void TraceSenderStages();
// The receiver: "depayloaded" (the whole frame out of rtpvp8depay, past the jitter
// buffer) and "vp8dec" (out of vp8dec).
void TraceReceiverStages();

}  // namespace page_share_latency
