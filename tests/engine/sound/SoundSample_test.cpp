// Samples uploaded to OpenAL buffers on the null device: WAV and Ogg files made here, the
// cache, the extension rule, errors, and the sounds the generator puts in the program folder.
#include <AL/al.h>

#include <cmath>

#include "SoundTestSupport.h"
#include "core/FileServices.h"
#include "platform/Exception.h"
#include "tools/assetgen/AudioEncode.h"

namespace {

// The properties of a sample's OpenAL buffer, filled in by Info.
struct TBufferInfo {
  int size = 0, frequency = 0, channels = 0, bits = 0;
};

// This queries the buffer on the current context, so the fixture must be initialized first.
TBufferInfo Info(const ISoundSample& sample) {
  TBufferInfo i;
  alGetBufferi(sample.GetBuffer(), AL_SIZE, &i.size);
  alGetBufferi(sample.GetBuffer(), AL_FREQUENCY, &i.frequency);
  alGetBufferi(sample.GetBuffer(), AL_CHANNELS, &i.channels);
  alGetBufferi(sample.GetBuffer(), AL_BITS, &i.bits);
  return i;
}

// Builds interleaved float PCM of frames × channels values at amplitude 0.5, with channel c at 440
// × (c + 1) Hz so the channels differ.
std::vector<float> Tone(int frames, int channels, int rate) {
  std::vector<float> pcm(size_t(frames * channels));
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      pcm[size_t(i * channels + c)] = 0.5f * float(std::sin(2 * M_PI * 440.0 * (c + 1) * i / rate));
  return pcm;
}

// Returns the message of any exception from loading, or "(no error)" on success, so a load that
// should fail shows up in the comparison.
std::string ErrorOf(TSoundSampleManager& samples, const std::string& file) {
  try {
    samples.LoadSample(file);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

// sound is declared before samples, so the sample manager is destroyed first while the sound
// manager still exists.
class SoundSamples : public ::testing::Test {
protected:
  void SetUp() override { sound.Initialize(); }
  TSoundFixture sound;
  TSoundSampleManager samples;
};

TEST_F(SoundSamples, WavFilesGiveTheirSizeAndFrequency) {
  struct Case {
    unsigned channels, bits, rate, bytes;
  } cases[] = {{1, 8, 11025, 300}, {1, 16, 22050, 600}, {2, 16, 44100, 800}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << "x" << c.bits);
    const std::string name = "tone" + std::to_string(c.channels) + "_" + std::to_string(c.bits) + ".wav";
    const std::string file =
        sound.scratch.Write(name, TRiff().Fmt(1, c.channels, c.rate, c.bits).Chunk("data", std::string(c.bytes, '\x10')).Bytes());
    TRefPtr<ISoundSample> sample = samples.LoadSample(file);
    ASSERT_TRUE(sample);
    const TBufferInfo i = Info(*sample);
    EXPECT_EQ(i.size, int(c.bytes));
    EXPECT_EQ(i.frequency, int(c.rate));
    EXPECT_EQ(i.channels, int(c.channels));
    EXPECT_EQ(i.bits, int(c.bits));
  }
  // The log names each file by the full path it was loaded from.
  EXPECT_TRUE(sound.log.Has("SoundSampleManager: Loading " + sound.scratch.File("tone1_8.wav")));
}

TEST_F(SoundSamples, OggFilesDecodeToSixteenBitsPerSample) {
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    // Half a second gives 11025 frames, decoded to 16 bits, so mono is 22050 bytes and stereo
    // 44100.
    const int frames = 22050 / 2;
    const std::string file = sound.scratch.Write("tone" + std::to_string(channels) + ".ogg",
                                                 EncodeOggVorbis(Tone(frames, channels, 22050), channels, 22050));
    TRefPtr<ISoundSample> sample = samples.LoadSample(file);
    ASSERT_TRUE(sample);
    const TBufferInfo i = Info(*sample);
    EXPECT_EQ(i.size, frames * channels * 2);
    EXPECT_EQ(i.frequency, 22050);
    EXPECT_EQ(i.channels, channels);
    EXPECT_EQ(i.bits, 16);
  }
}

TEST_F(SoundSamples, BadFilesRaiseAndLeaveNothingBehind) {
  // These are 3000 bytes that are not an Ogg stream at all.
  const std::string garbage = sound.scratch.Write("garbage.ogg", std::string(3000, 'x'));
  const std::string threeChannels =
      sound.scratch.Write("three.ogg", EncodeOggVorbis(Tone(4410, 3, 22050), 3, 22050));
  // This has a format chunk and no data chunk.
  const std::string noData = sound.scratch.Write("nodata.wav", TRiff().Fmt(1, 1, 8000, 8).Bytes());
  // 16-bit samples must come in whole frames: OpenAL refuses an odd byte count.
  const std::string oddData = sound.scratch.Write("odd.wav", TRiff().Fmt(1, 1, 8000, 16).Chunk("data", "abc").Bytes());
  // Only the extension matters here; the contents never get read.
  const std::string mp3 = sound.scratch.Write("song.mp3", "ID3");
  // Format tag 2 is a compressed format, and the file has no data chunk.
  const std::string compressed = sound.scratch.Write("adpcm.wav", TRiff().Fmt(2, 1, 8000, 16).Bytes());

  // A damaged file is named before the reader's own words.
  const std::string notOgg = garbage + ": TOggSoundStream.Create: Could not open Ogg stream (ogg error #-";
  // The reader's error number varies, so only the start of the message is compared.
  EXPECT_EQ(ErrorOf(samples, garbage).rfind(notOgg, 0), 0u) << ErrorOf(samples, garbage);
  EXPECT_EQ(ErrorOf(samples, threeChannels),
            threeChannels + ": TOggSoundBuffer.Create: only mono and stereo Ogg streams supported (3 channels)");
  EXPECT_EQ(ErrorOf(samples, compressed), compressed + ": LoadWavStream: copressed wav formats not supported");
  // Unlike the reader errors above, this message puts the file after the text.
  EXPECT_EQ(ErrorOf(samples, noData), "TWavSoundBuffer.Create: no data chunk in " + noData);
  EXPECT_EQ(ErrorOf(samples, oddData).rfind("TWavSoundBuffer.Create: OpenAL refused the sample data of " + oddData, 0),
            0u)
      << ErrorOf(samples, oddData);
  EXPECT_EQ(ErrorOf(samples, mp3),
            "TSoundSampleManager.LoadSample: unknown sound sample file type \".mp3\". Only Wav and Ogg files supported. ");
  // No failed load stays in the cache.
  EXPECT_EQ(samples.GetCount(), 0);
}

TEST_F(SoundSamples, CacheByResolvedNameAndFreeWithTheLastReference) {
  // The [Path] section lists the sounds folder, so bare names are searched there.
  sound.scratch.Write("FS.ini", "[Path]\nsounds\\\n");
  std::filesystem::create_directory(sound.scratch.File("sounds"));
  sound.scratch.Write("sounds/Bell.WAV", TRiff().Fmt(1, 1, 8000, 8).Chunk("data", "abcd").Bytes());
  // The file services are rooted at the scratch folder, and SetDefaultPaths makes them the ones
  // LoadSample resolves names through.
  TFileServices files("FS.ini", sound.scratch.File(""));
  files.SetDefaultPaths();

  TRefPtr<ISoundSample> first = samples.LoadSample("Bell.WAV");
  ASSERT_TRUE(first);
  // A differently cased name gives back the same object and no second entry.
  TRefPtr<ISoundSample> again = samples.LoadSample("bell.wav");
  EXPECT_EQ(first.get(), again.get());
  EXPECT_EQ(samples.GetCount(), 1);
  EXPECT_EQ(ErrorOf(samples, "missing.wav"), "File not found: missing.wav");
  // The sample leaves the cache only when its last reference goes.
  first.reset();
  again.reset();
  EXPECT_EQ(samples.GetCount(), 0);
}

TEST(SoundSamplesDisabled, NothingIsLoaded) {
  TSoundFixture sound("Disabled=1\n");
  sound.Initialize();
  TSoundSampleManager samples;
  // With sound disabled, loading returns null instead of throwing, even for a path that does not
  // exist.
  EXPECT_FALSE(samples.LoadSample("/nonexistent/any.wav"));
  EXPECT_EQ(samples.GetCount(), 0);
}

// The program folder's own sounds, written by the generator at build time.
TEST_F(SoundSamples, GeneratedSoundsLoad) {
  struct Case {
    const char* file;
    int frequency, channels;
  } cases[] = {{"splash.wav", 22050, 1}, {"engine.ogg", 44100, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // TEST_DIST_DIR comes from the build and points at the program folder.
    TRefPtr<ISoundSample> sample = samples.LoadSample(std::string(TEST_DIST_DIR) + "/data/sounds/" + c.file);
    ASSERT_TRUE(sample);
    const TBufferInfo i = Info(*sample);
    EXPECT_EQ(i.frequency, c.frequency);
    EXPECT_EQ(i.channels, c.channels);
    // The data must hold more bytes than a tenth of the rate, a floor low enough for any real
    // sound.
    EXPECT_GT(i.size, c.frequency / 10);
  }
}

// Encoding the same samples twice must produce identical bytes.
TEST(AudioEncode, SameSamplesGiveTheSameBytes) {
  const std::vector<float> pcm = Tone(4000, 2, 22050);
  EXPECT_EQ(EncodeOggVorbis(pcm, 2, 22050), EncodeOggVorbis(pcm, 2, 22050));
}

}  // namespace
