#pragma once
// Whole-file Ogg Vorbis decoding to signed 16-bit little-endian PCM.
#include <string>
#include <string_view>
#include <vector>

struct TOggPcm {
  int Channels = 0;
  int Rate = 0;
  std::vector<char> Data;  // interleaved samples, Channels x 2 bytes per frame
};

// Decodes the whole stream. A stream that does not open raises EEngineError
// "TOggSoundStream.Create: Could not open Ogg stream (ogg error #<code>)"; one with more than
// two channels, or a decoding error other than a hole in the data, raises as well. A hole (lost
// or damaged pages) is skipped and decoding goes on.
TOggPcm DecodeOggVorbis(std::string_view bytes);

// DecodeOggVorbis on a whole file, its errors with "<name>: " in front; a file that cannot be
// read raises the error of ReadSoundFile (WavReader.h).
TOggPcm DecodeOggFile(const std::string& fileName);
