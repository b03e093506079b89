// The game's short sounds: a splash (WAV) and an engine hum loop (Ogg Vorbis), synthesised
// from fixed formulas and a fixed noise seed.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "tools/assetgen/AssetGen.h"
#include "tools/assetgen/AudioEncode.h"

namespace {

// A small fixed-seed generator: the noise is the same on every run and every machine.
class TNoise {
public:
  float Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return float(int32_t(state_ >> 8) - (1 << 23)) / float(1 << 23);
  }

private:
  uint32_t state_ = 0x5EA5EA5Eu;
};

// White noise through a one-pole low-pass under a fast attack and an exponential decay.
std::vector<int16_t> Splash(int rate, float seconds) {
  TNoise noise;
  const int count = int(float(rate) * seconds);
  std::vector<int16_t> pcm(size_t(count), 0);
  float low = 0;
  for (int i = 0; i < count; ++i) {
    const float t = float(i) / float(rate);
    const float envelope = std::min(1.0f, t / 0.01f) * std::exp(-t * 9.0f);
    low += (noise.Next() - low) * 0.35f;
    pcm[size_t(i)] = int16_t(std::lround(std::clamp(low * envelope * 1.6f, -1.0f, 1.0f) * 32000.0f));
  }
  return pcm;
}

// Harmonics of a low fundamental with a slow wobble; the right channel is detuned a little.
// Whole periods of every partial fit the length, so the file loops without a click.
std::vector<float> EngineHum(int rate, float seconds) {
  const int frames = int(float(rate) * seconds);
  std::vector<float> pcm(size_t(frames) * 2, 0.0f);
  constexpr double kTwoPi = 2.0 * std::numbers::pi;
  const double base[2] = {55.0, 56.0};
  for (int i = 0; i < frames; ++i) {
    const double t = double(i) / double(rate);
    for (int c = 0; c < 2; ++c) {
      double v = 0;
      for (int h = 1; h <= 6; ++h) v += std::sin(kTwoPi * base[c] * h * t) / h;
      v *= 0.8 + 0.2 * std::sin(kTwoPi * 4.0 * t);
      pcm[size_t(i) * 2 + size_t(c)] = float(v * 0.3);
    }
  }
  return pcm;
}

}  // namespace

void GenerateSounds(const TAssetOutput& out) {
  out.Write("sounds/splash.wav", EncodeWav16(Splash(22050, 0.4f), 1, 22050));
  out.Write("sounds/engine.ogg", EncodeOggVorbis(EngineHum(44100, 1.0f), 2, 44100));
}
