/*
 * Parses a sidecar's texture options into TImageMetadata. StrToTextureFilter and StrToTextureWrap
 * turn names into filter codes and GL wrap modes. CreateFromFile applies a sidecar over the
 * defaults, while CreatePlain gives the fixed options for a file without one. Equals and Describe
 * cover the same fields, so options that compare equal also describe alike.
 */
#include "engine/resources/ImageMetadata.h"

#include <epoxy/gl.h>

#include "engine/resources/ImageFile.h"
#include "engine/resources/Sidecar.h"
#include "platform/DataError.h"
#include "platform/FileIO.h"
#include "platform/Format.h"
#include "platform/TextCase.h"

uint8_t StrToTextureFilter(const std::string& text) {
  if (SameText(text, "nearest")) return kFilterNearest;
  if (SameText(text, "linear")) return kFilterLinear;
  if (SameText(text, "bilinear")) return kFilterBilinear;
  if (SameText(text, "trilinear")) return kFilterTrilinear;
  return kFilterInvalid;
}

uint32_t StrToTextureWrap(const std::string& text) {
  if (SameText(text, "repeat")) return GL_REPEAT;
  if (SameText(text, "clamp")) return GL_CLAMP;
  if (SameText(text, "clamp_to_edge")) return GL_CLAMP_TO_EDGE;
  if (SameText(text, "clamp_to_border")) return GL_CLAMP_TO_BORDER;
  if (SameText(text, "mirrored_repeat")) return GL_MIRRORED_REPEAT;
  return 0;
}

// wrapS and wrapT have no in-class default, so repeat is set here.
TImageMetadata::TImageMetadata() : wrapS(GL_REPEAT), wrapT(GL_REPEAT) {}

std::unique_ptr<TImageMetadata> TImageMetadata::CreateFromFile(const std::string& sidecarName) {
  auto options = std::make_unique<TImageMetadata>();
  // The sidecar is read only to test whether it exists.
  std::string probe;
  // A bad value names the sidecar, which is what has to be fixed.
  if (ReadWholeFile(sidecarName, probe)) NamingFile(sidecarName, [&] { options->LoadFromFile(sidecarName); });
  return options;
}

std::unique_ptr<TImageMetadata> TImageMetadata::CreatePlain() {
  auto options = std::make_unique<TImageMetadata>();
  options->suppressResizing = true;
  options->disableCompression = true;
  options->mipmap = false;
  options->filter = kFilterBilinear;
  return options;
}

// Keys apply in file order, so the last line of a key wins, and unknown keys are ignored.
void TImageMetadata::LoadFromFile(const std::string& sidecarName) {
  for (const auto& [key, value] : ReadSidecar(sidecarName)) {
    if (key == "disablecompression")
      disableCompression = SidecarInt(value) != 0;
    else if (key == "mipmap")
      mipmap = SidecarInt(value) != 0;
    else if (key == "suppress_resizing")
      suppressResizing = SidecarInt(value) != 0;
    else if (key == "anisotropy")
      anisotropy = SidecarInt(value);
    else if (key == "filter")
      filter = StrToTextureFilter(value);
    else if (key == "wrap_s")
      wrapS = StrToTextureWrap(value);
    else if (key == "wrap_t")
      wrapT = StrToTextureWrap(value);
    else if (key == "alpha_value")
      alphaValue = SidecarAlphaValue(value, "TImageMetadata.LoadFromFile", sidecarName);
    else if (key == "alpha_mask") {
      // The colour is parsed only to validate it and then dropped; with no pixels passed,
      // topleftpixel reads nothing. The text is kept so the key can be worked out later from
      // decoded pixels.
      uint8_t colour[3];
      AlphaMaskKey(value, nullptr, 0, sidecarName, colour);  // a bad colour fails here, not at upload
      alphaMask = value;
    }
  }
}

bool TImageMetadata::Equals(const TImageMetadata* other) const {
  // alphaValue counts only when a mask is set, since no pixel takes that value otherwise.
  return other && suppressResizing == other->suppressResizing && disableCompression == other->disableCompression &&
         mipmap == other->mipmap && anisotropy == other->anisotropy && filter == other->filter &&
         wrapS == other->wrapS && wrapT == other->wrapT && alphaMask == other->alphaMask &&
         (alphaMask.empty() || alphaValue == other->alphaValue);
}

std::string TImageMetadata::Describe() const {
  std::string text =
      Format("suppress_resizing=%d disablecompression=%d mipmap=%d anisotropy=%d filter=%d wrap_s=0x%X wrap_t=0x%X",
             int(suppressResizing), int(disableCompression), int(mipmap), int(anisotropy), int(filter),
             unsigned(wrapS), unsigned(wrapT));
  // The alpha fields appear only with a mask, matching what Equals compares.
  if (!alphaMask.empty()) text += Format(" alpha_mask=%s alpha_value=%d", alphaMask.c_str(), int(alphaValue));
  return text;
}
