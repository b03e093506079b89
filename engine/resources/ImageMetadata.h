#pragma once
// Loading options of one file texture, from its ".metadata" sidecar (texture keys:
// "suppress_resizing", "disablecompression", "mipmap", "anisotropy" as integers, non-zero
// true; "filter" and "wrap_s"/"wrap_t" as names; "alpha_mask" with "alpha_value", the colour
// key that makes the alpha channel, as the engine's own image readers take it). Unknown filter
// or wrap names load as 0 and fail at upload.
#include <cstdint>
#include <memory>
#include <string>

enum : uint8_t { kFilterInvalid = 0, kFilterNearest = 1, kFilterLinear = 2, kFilterBilinear = 3, kFilterTrilinear = 4 };

// Without regard to case: "nearest" 1, "linear" 2, "bilinear" 3, "trilinear" 4, else 0.
uint8_t StrToTextureFilter(const std::string& text);
// Without regard to case: "repeat", "clamp", "clamp_to_edge", "clamp_to_border",
// "mirrored_repeat" to their GL modes, else 0.
uint32_t StrToTextureWrap(const std::string& text);

class TImageMetadata {
public:
  // The defaults.
  TImageMetadata();
  // The defaults, then the sidecar when it exists.
  static std::unique_ptr<TImageMetadata> CreateFromFile(const std::string& sidecarName);
  // The options LoadTexture gives a file without a sidecar: no resizing, no compression, no
  // mipmaps, bilinear, repeat.
  static std::unique_ptr<TImageMetadata> CreatePlain();

  // Applies the texture keys of the sidecar (the last line of a key wins). A non-numeric value
  // of an integer key raises EConvertError; an "alpha_value" outside 0-255 or an "alpha_mask"
  // colour that is not hexadecimal raise EEngineError naming the sidecar.
  void LoadFromFile(const std::string& sidecarName);
  // True when other is not null and all fields, the colour key too, are equal.
  bool Equals(const TImageMetadata* other) const;
  // All fields as text, for log lines and cache names.
  std::string Describe() const;

  bool suppressResizing = false;
  bool disableCompression = false;
  bool mipmap = true;
  int32_t anisotropy = 0;
  uint8_t filter = kFilterTrilinear;
  uint32_t wrapS;
  uint32_t wrapT;
  // The sidecar's "alpha_mask" value ("" for none) and "alpha_value": where the decoded pixels
  // match the key colour, alpha takes the value, elsewhere 255 (see AlphaMaskKey).
  std::string alphaMask;
  uint8_t alphaValue = 0;
};
