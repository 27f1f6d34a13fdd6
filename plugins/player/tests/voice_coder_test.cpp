// The voice coder: round trips for every coder, checked against ffmpeg's own
// G.711, IMA ADPCM and AAC where it has them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "ffmpeg_tool.h"
#include "media/voice_coder.h"
#include "record_bytes.h"

namespace {

using namespace playertest;

// unique_ptr skips its deleter for a null pointer, so a Coder may hold the null that a create call
// returns.
struct CoderDeleter {
  void operator()(app_voice_coder* c) const { app_voice_coder_destroy(c); }
};
using Coder = std::unique_ptr<app_voice_coder, CoderDeleter>;

// The samples go out in host byte order. ffmpeg reads these files as s16le, so the comparisons
// hold on a little-endian machine.
Bytes Pcm(const std::vector<int16_t>& samples) {
  Bytes bytes(samples.size() * 2);
  std::memcpy(bytes.data(), samples.data(), bytes.size());
  return bytes;
}

// An odd last byte is dropped: 5 bytes give 2 samples.
std::vector<int16_t> Samples(const Bytes& bytes) {
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// The phase starts at zero, so the first sample is 0, and the default amplitude stays well inside
// the 16-bit range.
std::vector<int16_t> Sine(double hz, int rate, size_t count, double amplitude = 12000) {
  std::vector<int16_t> s(count);
  for (size_t i = 0; i < count; ++i) s[i] = static_cast<int16_t>(amplitude * std::sin(2 * M_PI * hz * i / rate));
  return s;
}

// Covers the 16-bit range in steps of 7: 9363 values from -32768 to 32766. The counter is an int,
// so stepping past 32767 ends the loop instead of wrapping round.
std::vector<int16_t> Ramp() {
  std::vector<int16_t> s;
  for (int v = -32768; v <= 32767; v += 7) s.push_back(static_cast<int16_t>(v));
  return s;
}

// Runs one coder call and returns exactly the bytes it produced. A negative result becomes an
// empty block, so a failing coder shows up in the callers' size and content checks. For ADPCM the
// frame carries the block's start state: the encoder fills it in and the decoder reads it.
Bytes Process(app_voice_coder* coder, const Bytes& in, app_source_frame* frame = nullptr) {
  // Four times the input plus 64 KiB, so that room is not what makes a call fail: 256 codes get
  // 66560 bytes, while decoding them to 16-bit samples needs 512.
  Bytes out(in.size() * 4 + 65536);
  const int n = app_voice_coder_process(coder, frame, in.data(), static_cast<int>(in.size()), out.data(),
                                        static_cast<int>(out.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

// Signal-to-noise ratio in dB of b against a (same length).
double Snr(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  double signal = 0, noise = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    signal += double(a[i]) * a[i];
    noise += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
  }
  // The floor of 1 keeps identical signals from dividing by zero. 20 dB means the signal has 100
  // times the energy of the noise.
  return 10 * std::log10(signal / std::max(noise, 1.0));
}

// Strength of `hz` in the signal, relative to its energy (1 for a pure tone).
double ToneShare(const std::vector<int16_t>& s, double hz, int rate) {
  double re = 0, im = 0, energy = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    re += s[i] * std::cos(2 * M_PI * hz * i / rate);
    im += s[i] * std::sin(2 * M_PI * hz * i / rate);
    energy += double(s[i]) * s[i];
  }
  // A sine of amplitude A over N samples projects to about A*N/2 and has energy A*A*N/2, so the
  // quotient comes to 1. Using both the sine and the cosine part makes the result independent of
  // phase, so a coder's delay does not lower it. Silence gives 0.
  return energy > 0 ? 2 * (re * re + im * im) / (energy * s.size()) : 0;
}

// Where two byte strings first differ, for failure messages.
template <typename T>
std::string FirstDifference(const std::vector<T>& a, const std::vector<T>& b) {
  if (a == b) return "equal";
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  std::ostringstream text;
  text << "sizes " << a.size() << "/" << b.size() << ", first difference at " << i;
  // The unary plus promotes a byte to int, so it prints as a number and not as a character. When
  // one vector is a prefix of the other there is no pair to show, and the sizes tell the story.
  if (i < a.size() && i < b.size()) text << ": " << +a[i] << " vs " << +b[i];
  return text.str();
}

// The format is ffmpeg's name for the coding; it also names the test instance and selects the
// mu-law exception below.
struct G711Case {
  const char* format;
  int encoder, decoder;
};

class G711 : public testing::TestWithParam<G711Case> {};

// Decoding is checked first because the table of levels it yields is what judges the encoder
// afterwards.
TEST_P(G711, MatchesFfmpegBothWays) {
  const G711Case c = GetParam();
  TempDir dir;
  Coder encoder(app_voice_coder_create(c.encoder, 8000));
  Coder decoder(app_voice_coder_create(c.decoder, 8000));
  ASSERT_TRUE(encoder && decoder);
  const QString raw = QString::fromStdString((dir.path() / "in.raw").string());
  const QString coded = QString::fromStdString((dir.path() / "codes.g711").string());
  const QString decoded_file = QString::fromStdString((dir.path() / "ff.raw").string());
  const QString encoded_file = QString::fromStdString((dir.path() / "ff.g711").string());
  std::string log;

  // Decoding: every code gives ffmpeg's value.
  Bytes codes(256);
  for (int i = 0; i < 256; ++i) codes[i] = static_cast<uint8_t>(i);
  const Bytes decoded = Process(decoder.get(), codes);
  WriteFile(dir.path() / "codes.g711", codes);
  ASSERT_TRUE(RunFfmpeg({"-f", c.format, "-ar", "8000", "-ac", "1", "-i", coded, "-f", "s16le", decoded_file}, &log))
      << log;
  EXPECT_EQ(FirstDifference(ReadFile(dir.path() / "ff.raw"), decoded), "equal");
  const std::vector<int16_t> level = Samples(decoded);  // code -> value

  // Encoding: the same codes as ffmpeg, except where ffmpeg's table (which rounds
  // to the nearest level) and the standard's decision levels (the interval
  // boundaries) part: then the two codes are neighbouring levels around the sample.
  const std::vector<int16_t> ramp = Ramp();
  const Bytes ours = Process(encoder.get(), Pcm(ramp));
  WriteFile(dir.path() / "in.raw", Pcm(ramp));
  ASSERT_TRUE(RunFfmpeg({"-f", "s16le", "-ar", "8000", "-ac", "1", "-i", raw, "-f", c.format, encoded_file}, &log))
      << log;
  const Bytes theirs = ReadFile(dir.path() / "ff.g711");
  // The loop below indexes both vectors by the same position, so unequal sizes have to stop the
  // test here.
  ASSERT_EQ(theirs.size(), ours.size());
  size_t differing = 0;
  for (size_t i = 0; i < ours.size(); ++i) {
    if (ours[i] == theirs[i]) continue;
    ++differing;
    // A difference passes when the sample lies between the two levels and no other level lies
    // between them. With levels 8 and 24 a sample of 13 passes; with 8 and 40 it fails, because 24
    // lies in between.
    const int low = std::min(level[ours[i]], level[theirs[i]]);
    const int high = std::max(level[ours[i]], level[theirs[i]]);
    EXPECT_TRUE(low <= ramp[i] && ramp[i] <= high) << "sample " << ramp[i];
    EXPECT_EQ(std::count_if(level.begin(), level.end(), [&](int v) { return low < v && v < high; }), 0)
        << "sample " << ramp[i];
  }
  // At one code per sample there are 9363 codes, so fewer than 468 may differ. A wrong table would
  // exceed that even if each difference were between neighbours.
  EXPECT_LT(differing, ours.size() / 20);

  // Every code survives decode then encode.
  const Bytes again = Process(encoder.get(), decoded);
  ASSERT_EQ(again.size(), codes.size());
  for (int i = 0; i < 256; ++i) {
    if (std::string(c.format) == "mulaw" && i == 0x7F) continue;  // -0 and +0 both encode to 0xFF
    EXPECT_EQ(again[i], codes[i]) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, G711,
                         testing::Values(G711Case{"alaw", APP_VOICE_ALAW_ENCODER, APP_VOICE_ALAW_DECODER},
                                         G711Case{"mulaw", APP_VOICE_MULAW_ENCODER, APP_VOICE_MULAW_DECODER}),
                         [](const auto& info) { return std::string(info.param.format); });

TEST(ImaAdpcm, RoundTripAndTheHeadCarriesTheStartState) {
  Coder encoder(app_voice_coder_create(APP_VOICE_ADPCM_ENCODER, 8000));
  Coder decoder(app_voice_coder_create(APP_VOICE_ADPCM_DECODER, 8000));
  const std::vector<int16_t> tone = Sine(440, 8000, 8000);
  std::vector<Bytes> blocks;
  std::vector<app_source_frame> heads;
  // The 8000 samples make 25 blocks of 320 samples, with no remainder, so the end iterator stays
  // in range. Four bits per sample turn each block into 160 bytes.
  for (size_t at = 0; at < tone.size(); at += 320) {
    app_source_frame frame;
    blocks.push_back(Process(encoder.get(), Pcm({tone.begin() + at, tone.begin() + at + 320}), &frame));
    ASSERT_EQ(blocks.back().size(), 160u);
    heads.push_back(frame);
  }
  // A new encoder starts from the zero state, and the head shows the state before the block, not
  // after it.
  EXPECT_EQ(heads[0].head.predictor(), 0);
  EXPECT_EQ(heads[0].head.stepIndex, 0);

  std::vector<int16_t> decoded;
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (i == 10) continue;  // a lost packet: the next head puts the decoder back in step
    const auto pcm = Samples(Process(decoder.get(), blocks[i], &heads[i]));
    decoded.insert(decoded.end(), pcm.begin(), pcm.end());
  }
  // Block 10 holds samples 3200 to 3519. Leaving them out here keeps the expected signal aligned
  // with the decoded one.
  std::vector<int16_t> expected(tone.begin(), tone.begin() + 3200);
  expected.insert(expected.end(), tone.begin() + 3520, tone.end());
  // Snr reads the second vector up to the length of the first, so the sizes must match before it
  // runs.
  ASSERT_EQ(decoded.size(), expected.size());
  EXPECT_GT(Snr(expected, decoded), 20.0);
  // Right after the gap the decoder already follows the signal.
  EXPECT_GT(Snr({expected.begin() + 3200, expected.begin() + 3520}, {decoded.begin() + 3200, decoded.begin() + 3520}),
            20.0);
}

// ffmpeg's "adpcm_ima_ssi" decoder reads the same IMA stream with the first sample
// of a byte in the high nibble and its state carried from packet to packet.
std::vector<int16_t> FfmpegImaDecode(Bytes stream) {
  // Swaps the nibbles to ffmpeg's order: 0xA3 becomes 0x3A.
  for (uint8_t& b : stream) b = static_cast<uint8_t>((b >> 4) | (b << 4));
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_ADPCM_IMA_SSI);
  AVCodecContext* context = avcodec_alloc_context3(codec);
  context->sample_rate = 8000;
  av_channel_layout_default(&context->ch_layout, 1);
  std::vector<int16_t> pcm;
  // If opening or sending fails, the result stays empty, and the caller's comparison reports the
  // sizes.
  if (avcodec_open2(context, codec, nullptr) == 0) {
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // The whole stream goes in as one packet, so the decoder state runs through it without a
    // break.
    av_new_packet(packet, static_cast<int>(stream.size()));
    std::memcpy(packet->data, stream.data(), stream.size());
    if (avcodec_send_packet(context, packet) == 0) {
      while (avcodec_receive_frame(context, frame) == 0) {
        const auto* s = reinterpret_cast<const int16_t*>(frame->data[0]);
        pcm.insert(pcm.end(), s, s + frame->nb_samples);
      }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
  }
  avcodec_free_context(&context);
  return pcm;
}

TEST(ImaAdpcm, DecodesLikeFfmpeg) {
  // The last argument picks the direction: 0 for the encoder, 1 for the decoder.
  Coder encoder(app_voice_coder_create_for_frame(media::kFrameAdpcm, 0));
  Coder decoder(app_voice_coder_create_for_frame(media::kFrameAdpcm, 1));
  ASSERT_TRUE(encoder && decoder);
  const std::vector<int16_t> voice = Sine(300, 8000, 6400, 9000);
  Bytes stream;
  std::vector<int16_t> ours;
  for (size_t at = 0; at < voice.size(); at += 640) {
    app_source_frame frame;
    const Bytes block = Process(encoder.get(), Pcm({voice.begin() + at, voice.begin() + at + 640}), &frame);
    Append(stream, block);
    const auto pcm = Samples(Process(decoder.get(), block, &frame));
    ours.insert(ours.end(), pcm.begin(), pcm.end());
  }
  // Our decoder is given a head with each block, while ffmpeg carries its state along. Equality
  // therefore also checks that each head agrees with the state at the end of the block before it.
  EXPECT_EQ(FirstDifference(FfmpegImaDecode(stream), ours), "equal");
}

TEST(Aac, EncodesAdtsThatFfmpegDecodesAndDecodesItBack) {
  for (const int rate : {8000, 16000}) {
    SCOPED_TRACE(rate);
    TempDir dir;
    Coder encoder(app_voice_coder_create(APP_VOICE_AAC_ENCODER, rate));
    Coder decoder(app_voice_coder_create_for_frame_rate(media::kFrameAac16k, rate, 1));
    ASSERT_TRUE(encoder && decoder);
    EXPECT_EQ(app_voice_coder_sample_rate(decoder.get()), rate);
    const std::vector<int16_t> tone = Sine(500, rate, static_cast<size_t>(rate) * 2);
    Bytes adts;
    for (size_t at = 0; at < tone.size(); at += 400) {
      // Steps of 400 samples are shorter than an AAC frame of 1024, so the encoder has to hold
      // samples between calls and some calls may return nothing. What it still holds at the end is
      // not fetched; the length checks below ask for just over half of the tone.
      const size_t n = std::min<size_t>(400, tone.size() - at);
      Append(adts, Process(encoder.get(), Pcm({tone.begin() + at, tone.begin() + at + n})));
    }
    ASSERT_GT(adts.size(), 100u);
    // An ADTS header opens with a sync word of twelve set bits, so its first byte is 0xFF.
    ASSERT_EQ(adts[0], 0xFF);
    WriteFile(dir.path() / "a.aac", adts);
    std::string log;
    ASSERT_TRUE(RunFfmpeg({"-f", "aac", "-i", QString::fromStdString((dir.path() / "a.aac").string()), "-f",
                           "s16le", "-ac", "1", QString::fromStdString((dir.path() / "ff.raw").string())},
                          &log))
        << log;
    const std::vector<int16_t> theirs = Samples(ReadFile(dir.path() / "ff.raw"));
    ASSERT_GT(theirs.size(), tone.size() / 2);
    // Leaves out the first quarter of a second, 2000 samples at 8 kHz, where the coder is still
    // starting up. The size check above guarantees that many samples exist.
    EXPECT_GT(ToneShare({theirs.begin() + rate / 4, theirs.end()}, 500, rate), 0.8);

    // Our decoder, one ADTS frame at a time as devices send them.
    std::vector<int16_t> ours;
    for (size_t at = 0; at + 7 <= adts.size();) {
      // The frame length is a 13-bit field spread over three bytes, and it counts the header too.
      // With low bits 0, then 0x20 and 0x5F, it is 256 + 2 = 258.
      const size_t length = ((adts[at + 3] & 3) << 11) | (adts[at + 4] << 3) | (adts[at + 5] >> 5);
      // The header alone takes 7 bytes. A length of 0 would also keep the loop at the same place
      // for ever.
      ASSERT_GE(length, 7u);
      const auto pcm = Samples(Process(decoder.get(), Bytes(adts.begin() + at, adts.begin() + at + length)));
      ours.insert(ours.end(), pcm.begin(), pcm.end());
      at += length;
    }
    ASSERT_GT(ours.size(), tone.size() / 2);
    EXPECT_GT(ToneShare({ours.begin() + rate / 4, ours.end()}, 500, rate), 0.8);
  }
}

TEST(VoiceCoder, FrameTypesPickCodersAndRates) {
  struct Case {
    int type, rate, expected;  // expected 0: no coder
  };
  // A rate of 0 or -1 leaves the choice to the frame type. Types 9 and 13 follow a rate that is
  // given, while type 7 stays at 8000 even when asked for 16000.
  const Case cases[] = {
      {6, 0, 8000},   {7, 0, 8000},     {12, 0, 16000},   {14, 0, 8000}, {15, 0, 16000}, {9, 0, 8000},
      {9, 16000, 16000}, {10, -1, 16000}, {13, 0, 16000}, {13, 8000, 8000}, {7, 16000, 8000}, {8, 8000, 0},
      {0, 8000, 0},   {11, 8000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " rate " << c.rate);
    Coder coder(app_voice_coder_create_for_frame_rate(c.type, c.rate, 1));
    // A null coder has to report 0, so the rows without a coder go through the same check.
    EXPECT_EQ(app_voice_coder_sample_rate(coder.get()), c.expected);
  }
  EXPECT_EQ(app_voice_coder_create(99, 8000), nullptr);
  Coder alaw(app_voice_coder_create(APP_VOICE_ALAW_DECODER, 8000));
  uint8_t in[4] = {1, 2, 3, 4};
  uint8_t out[8];
  // Four A-law codes decode to 8 bytes. With room for 7 the call must fail as a whole and not
  // return a part.
  EXPECT_LT(app_voice_coder_process(alaw.get(), nullptr, in, 4, out, 7), 0) << "output too small";
  EXPECT_EQ(app_voice_coder_process(alaw.get(), nullptr, in, 4, out, 8), 8);
}

}  // namespace
