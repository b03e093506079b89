// The RIFF/WAVE chunk walker: formats, the errors for what is not supported, markers, lists and
// padding, and sizes that claim more than the file holds.
#include <AL/al.h>

#include "SoundTestSupport.h"
#include "engine/sound/WavReader.h"
#include "platform/Exception.h"

namespace {

// Message runs LoadWavStream and returns the text of the EEngineError it raises, so each error
// case compares as a plain string; a normal return, whether true or false, gives "(no error)".
std::string Message(const std::string& bytes) {
  TWavData wav;
  try {
    LoadWavStream(bytes, wav);
  } catch (const EEngineError& e) {
    return e.what();
  }
  return "(no error)";
}

// Each case is a PCM file (format tag 1) whose channel count and bit depth pick one of the four
// OpenAL formats, so 2 channels at 16 bits give AL_FORMAT_STEREO16; the rate becomes Frequency and
// the data bytes come through unchanged.
TEST(WavReader, FormatsAndFrequencies) {
  struct Case {
    unsigned channels, bits, rate;
    int format;
  } cases[] = {
      {1, 8, 11025, AL_FORMAT_MONO8},
      {1, 16, 22050, AL_FORMAT_MONO16},
      {2, 8, 8000, AL_FORMAT_STEREO8},
      {2, 16, 44100, AL_FORMAT_STEREO16},
  };
  for (const Case& c : cases) {
    TWavData wav;
    ASSERT_TRUE(LoadWavStream(TRiff().Fmt(1, c.channels, c.rate, c.bits).Chunk("data", "abcdefgh").Bytes(), wav));
    EXPECT_EQ(wav.Format, c.format);
    EXPECT_EQ(wav.Frequency, int(c.rate));
    EXPECT_EQ(std::string(wav.Data.begin(), wav.Data.end()), "abcdefgh");
  }
}

// Each message is compared whole, trailing space included. Tag 3 is refused as compressed, 3
// channels and 24 bits are refused, and data before fmt finds no format chunk. A 2-byte LIST
// cannot hold its 4-byte list type, and a 14-byte fmt is too small. A size of 100 has 5 bytes
// behind it. A cue count of 2 needs 4 + 2 * 24 = 52 bytes where the chunk holds 28, and 3 bytes
// cannot make an 8-byte chunk header.
TEST(WavReader, UnsupportedAndMisorderedFilesRaise) {
  const std::pair<std::string, const char*> cases[] = {
      {TRiff().Fmt(3, 1, 44100, 32).Chunk("data", "....").Bytes(), "LoadWavStream: copressed wav formats not supported"},
      {TRiff().Fmt(1, 3, 44100, 16).Chunk("data", "......").Bytes(),
       "LoadWavStream: only mono and stereo channels supported"},
      {TRiff().Fmt(1, 2, 44100, 24).Chunk("data", "......").Bytes(),
       "LoadWavStream: unsupported sample rate (only 8 and 16 allowed)"},
      {TRiff().Chunk("data", "....").Fmt(1, 1, 8000, 8).Bytes(), "LoadWavStream: FmtChunk not found! "},
      {TRiff().Fmt(1, 1, 8000, 8).Chunk("LIST", "IN").Bytes(), "LoadWavStream: LIST chunk of 2 bytes has no list type"},
      {TRiff().Chunk("fmt ", std::string(14, '\1')).Bytes(), "LoadWavStream: fmt chunk of 14 bytes is too small"},
      {TRiff().Fmt(1, 1, 8000, 8).Raw("data" + TRiff::U32(100) + "short").Bytes(),
       "LoadWavStream: chunk \"data\" of 100 bytes runs past the end of the file"},
      {TRiff().Fmt(1, 1, 8000, 8).Chunk("cue ", TRiff::U32(2) + std::string(24, '\0')).Bytes(),
       "LoadWavStream: cue point count 2 runs past its chunk"},
      {TRiff().Fmt(1, 1, 8000, 8).Raw("dat").Bytes(), "LoadWavStream: chunk header runs past the end of the file"},
      // A damaged chunk id is shown escaped.
      {TRiff().Fmt(1, 1, 8000, 8).Raw("d\x01\xff\n" + TRiff::U32(100) + "short").Bytes(),
       "LoadWavStream: chunk \"d\\x01\\xFF\\x0A\" of 100 bytes runs past the end of the file"},
  };
  for (const auto& [bytes, message] : cases) EXPECT_EQ(Message(bytes), message);
}

// A file without a data chunk, a bare "RIFF" tag and an empty string all return false without
// raising, so false means nothing was read while malformed contents throw.
TEST(WavReader, FileWithoutDataReadsNothing) {
  TWavData wav;
  EXPECT_FALSE(LoadWavStream(TRiff().Fmt(1, 1, 8000, 8).Chunk("junk", "xyz").Bytes(), wav));
  EXPECT_FALSE(LoadWavStream("RIFF", wav));
  EXPECT_FALSE(LoadWavStream("", wav));
}

// The first LIST has a list type other than "adtl", so it must be skipped by its size; walking
// into it would find the "BAD!" data chunk first. The lowercase "list" chunk after the real data
// is passed over as well.
TEST(WavReader, OtherListsAreSkippedWhole) {
  // An INFO list whose contents would be taken for a data chunk if it were walked.
  const std::string info = "INFO" + std::string("data") + TRiff::U32(4) + "BAD!";
  TWavData wav;
  ASSERT_TRUE(LoadWavStream(
      TRiff().Fmt(1, 1, 8000, 8).Chunk("LIST", info).Chunk("data", "good").Chunk("list", "INFOxyz").Bytes(), wav));
  EXPECT_EQ(std::string(wav.Data.begin(), wav.Data.end()), "good");
}

TEST(WavReader, CueMarkersTakeTheirLabels) {
  // A cue point is 24 bytes: id, position, the "data" chunk id, two zero words and the position
  // again, so the marker position is the same whichever position field is read.
  auto cue = [](unsigned id, unsigned position) {
    return TRiff::U32(id) + TRiff::U32(position) + "data" + TRiff::U32(0) + TRiff::U32(0) + TRiff::U32(position);
  };
  const std::string points = TRiff::U32(3) + cue(7, 100) + cue(9, 250) + cue(11, 400);
  // Labels in an associated-data list: odd sizes are padded; one cue keeps an empty label.
  TRiff adtl;
  // A labl body is the cue id then the zero-terminated text: "Loop" with its terminator makes 9
  // bytes, which is odd and padded, while "Hit" makes 8. The labels are given in a different order
  // from the cue points, so they must be matched by id.
  adtl.Chunk("labl", TRiff::U32(9) + std::string("Loop", 5)).Chunk("labl", TRiff::U32(7) + std::string("Hit", 4));
  TWavData wav;
  ASSERT_TRUE(LoadWavStream(
      TRiff().Fmt(1, 1, 8000, 8).Chunk("cue ", points).Chunk("LIST", "adtl" + adtl.body).Chunk("data", "xy").Bytes(),
      wav));
  // Markers keep cue-point order (ids 7, 9, 11); id 11 has no labl chunk and gets an empty label.
  ASSERT_EQ(wav.Markers.size(), 3u);
  EXPECT_EQ(wav.Markers[0].CueId, 7);
  EXPECT_EQ(wav.Markers[0].Label, "Hit");
  EXPECT_EQ(wav.Markers[0].Position, 100);
  EXPECT_EQ(wav.Markers[1].Label, "Loop");
  EXPECT_EQ(wav.Markers[1].Position, 250);
  EXPECT_EQ(wav.Markers[2].Label, "");
  EXPECT_EQ(wav.Markers[2].Position, 400);
  EXPECT_EQ(std::string(wav.Data.begin(), wav.Data.end()), "xy");
}

TEST(WavReader, OddSizedChunksArePadded) {
  TWavData wav;
  // The 3-byte junk chunk is followed by a pad byte, so fmt is found only if the reader rounds the
  // odd size up to 4.
  ASSERT_TRUE(LoadWavStream(TRiff().Chunk("junk", "abc").Fmt(1, 1, 8000, 8).Chunk("data", "12345").Bytes(), wav));
  EXPECT_EQ(std::string(wav.Data.begin(), wav.Data.end()), "12345");
  // The pad byte after the last chunk may be missing.
  ASSERT_TRUE(LoadWavStream(TRiff().Fmt(1, 1, 8000, 8).Chunk("data", "123", false).Bytes(), wav));
  EXPECT_EQ(std::string(wav.Data.begin(), wav.Data.end()), "123");
  // A longer format chunk (with an extension size) is skipped to its end.
  const std::string fmt18 = TRiff::U16(1) + TRiff::U16(2) + TRiff::U32(22050) + TRiff::U32(88200) + TRiff::U16(4) +
                            TRiff::U16(16) + TRiff::U16(0);
  ASSERT_TRUE(LoadWavStream(TRiff().Chunk("fmt ", fmt18).Chunk("data", "abcd").Bytes(), wav));
  EXPECT_EQ(wav.Format, AL_FORMAT_STEREO16);
  EXPECT_EQ(std::string(wav.Data.begin(), wav.Data.end()), "abcd");
}

// Only the prefix is checked, through rfind at position 0, so whatever follows the quoted path in
// the message may vary.
TEST(WavReader, MissingFileNamesIt) {
  TWavData wav;
  try {
    LoadWavFile("/nonexistent/folder/none.wav", wav);
    FAIL();
  } catch (const EEngineError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Cannot open file \"/nonexistent/folder/none.wav\".", 0), 0u) << e.what();
  }
}

}  // namespace
