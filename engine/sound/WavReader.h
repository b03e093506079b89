#pragma once
// RIFF/WAVE reading: PCM samples of 8 or 16 bits, mono or stereo, and the cue markers with their
// labels. The reader walks the chunks of the file; it never reads past the bytes it was given:
// a chunk, a list or a count that claims more than is there raises EEngineError.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One cue point: its id, its label (empty without a "labl" chunk) and its sample position.
struct TMarker {
  int32_t CueId = 0;
  std::string Label;
  int32_t Position = 0;
};
using TMarkers = std::vector<TMarker>;

struct TWavData {
  int Format = 0;  // AL_FORMAT_MONO8, AL_FORMAT_MONO16, AL_FORMAT_STEREO8 or AL_FORMAT_STEREO16
  int Frequency = 0;
  std::vector<uint8_t> Data;
  TMarkers Markers;
};

// Walks the chunks after the 12-byte RIFF header. True when a data chunk was read. Chunks are
// padded to even sizes. Raises EEngineError for compressed formats, more than two channels,
// sample sizes other than 8 and 16 bits, data before the format, and sizes or counts beyond
// the bytes given.
bool LoadWavStream(std::string_view bytes, TWavData& wav);
// LoadWavStream on a whole file, its errors with "<name>: " in front; a file that cannot be
// read raises EEngineError "Cannot open file "<name>". <reason>".
bool LoadWavFile(const std::string& fileName, TWavData& wav);
// The whole file as bytes, or that same error.
std::string ReadSoundFile(const std::string& fileName);
