// Truncated and corrupted WAV and Ogg files: each one is decoded or refused with an engine
// error that names the file, never a crash, a hang or a read out of bounds (this runs under
// AddressSanitizer).
#include <cmath>
#include <random>

#include "SoundTestSupport.h"
#include "engine/sound/OggReader.h"
#include "engine/sound/WavReader.h"
#include "platform/Exception.h"
#include "tools/assetgen/AudioEncode.h"

namespace {

std::string SampleWav() {
  auto cue = TRiff::U32(1) + TRiff::U32(5) + "data" + TRiff::U32(0) + TRiff::U32(0) + TRiff::U32(5);
  TRiff adtl;
  adtl.Chunk("labl", TRiff::U32(5) + std::string("Mark", 5));
  return TRiff()
      .Chunk("LIST", "INFOISFT" + TRiff::U32(3) + "gen")
      .Fmt(1, 2, 22050, 16)
      .Chunk("cue ", TRiff::U32(1) + cue)
      .Chunk("LIST", "adtl" + adtl.body)
      .Chunk("data", std::string(64, '\x22'))
      .Bytes();
}

std::string SampleOgg() {
  std::vector<float> pcm(2 * 4000);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = 0.4f * float(std::sin(double(i) * 0.05));
  return EncodeOggVorbis(pcm, 2, 22050);
}

// Each variant is written to a file of the test's scratch folder and read from there.
const TScratch& Scratch() {
  static const TScratch scratch;
  return scratch;
}

// Decoded (and then sane) or refused with an engine error that names the file; anything else
// fails the test.
void ExpectWavDecodedOrRefused(const std::string& bytes) {
  const std::string file = Scratch().Write("variant.wav", bytes);
  TWavData wav;
  try {
    if (LoadWavFile(file, wav)) {
      EXPECT_LE(wav.Data.size(), bytes.size());
    }
  } catch (const EEngineError& e) {
    EXPECT_EQ(e.Message().rfind(file + ": ", 0), 0u) << e.Message();
  }
}

void ExpectOggDecodedOrRefused(const std::string& bytes) {
  const std::string file = Scratch().Write("variant.ogg", bytes);
  try {
    const TOggPcm pcm = DecodeOggFile(file);
    EXPECT_TRUE(pcm.Channels == 1 || pcm.Channels == 2);
    EXPECT_EQ(pcm.Data.size() % size_t(pcm.Channels * 2), 0u);
  } catch (const EEngineError& e) {
    EXPECT_EQ(e.Message().rfind(file + ": ", 0), 0u) << e.Message();
  }
}

template <class Check>
void Truncations(const std::string& good, size_t step, Check check) {
  for (size_t len = 0; len < good.size(); len += (len < 256 ? 1 : step)) {
    SCOPED_TRACE(len);
    check(good.substr(0, len));
  }
}

template <class Check>
void BitFlips(const std::string& good, int rounds, unsigned seed, Check check) {
  std::mt19937 random(seed);
  for (int round = 0; round < rounds; ++round) {
    std::string bad = good;
    const int hits = 1 + int(random() % 4);
    for (int h = 0; h < hits; ++h) bad[random() % bad.size()] ^= char(1u << (random() % 8));
    SCOPED_TRACE(round);
    check(bad);
  }
}

TEST(SoundCorpus, Wav) {
  const std::string good = SampleWav();
  TWavData wav;
  ASSERT_TRUE(LoadWavStream(good, wav));
  ASSERT_EQ(wav.Markers.size(), 1u);
  Truncations(good, 1, ExpectWavDecodedOrRefused);
  BitFlips(good, 2000, 7, ExpectWavDecodedOrRefused);
  // Sizes and counts that would break arithmetic if they were believed.
  for (uint32_t evil : {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFF8u, 0xFFFFFFFFu})
    for (size_t at = 4; at + 4 <= good.size(); at += 2) {
      std::string bad = good;
      bad.replace(at, 4, TRiff::U32(evil));
      ExpectWavDecodedOrRefused(bad);
    }
}

TEST(SoundCorpus, Ogg) {
  const std::string good = SampleOgg();
  ASSERT_EQ(DecodeOggVorbis(good).Data.size(), 4000u * 2 * 2);
  Truncations(good, 13, ExpectOggDecodedOrRefused);
  BitFlips(good, 400, 11, ExpectOggDecodedOrRefused);
}

}  // namespace
