#pragma once
// Encoders for our own sounds: a plain PCM WAV file and an Ogg Vorbis file. Both are
// deterministic: the same samples give the same bytes.
#include <cstdint>
#include <string>
#include <vector>

// A canonical RIFF/WAVE file ("fmt " then "data") of 16-bit interleaved samples.
std::string EncodeWav16(const std::vector<int16_t>& samples, int channels, int rate);

// An Ogg Vorbis file of interleaved samples in [-1, 1] (VBR at quality -0.1 .. 1).
std::string EncodeOggVorbis(const std::vector<float>& samples, int channels, int rate, float quality = 0.2f,
                            int serial = 0x42726973);
