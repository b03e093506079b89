#pragma once
// Sound samples: whole WAV or Ogg Vorbis files decoded once into an OpenAL buffer, cached by
// resolved file name and freed with their last reference (the managed-resource rules of
// TManager). The prop library loads its sounds through the engine's TSoundSampleManager.
// Main thread only; buffers need the sound manager's context.
#include <cstdint>
#include <string>

#include "engine/scene/Manager.h"

// A sample as handed out: hold it in a TRefPtr.
class ISoundSample : public virtual IInterface {
public:
  // The OpenAL buffer name.
  virtual uint32_t GetBuffer() const = 0;
};

// One OpenAL buffer, generated on construction and deleted with the object.
class TSoundBuffer : public TManagedObject, public ISoundSample {
public:
  ~TSoundBuffer() override;
  uint32_t GetBuffer() const override { return buffer_; }

protected:
  TSoundBuffer();
  // alBufferData; a refusal by OpenAL raises EEngineError "<where>: OpenAL refused the sample
  // data of <file> (<error>)".
  void Upload(const char* where, const std::string& fileName, int format, const void* data, size_t size, int frequency);

private:
  uint32_t buffer_ = 0;
};

// A RIFF/WAVE file; one without a data chunk raises EEngineError.
class TWavSoundBuffer : public TSoundBuffer {
public:
  explicit TWavSoundBuffer(const std::string& fileName);
};

// An Ogg Vorbis file, decoded whole to 16-bit PCM.
class TOggSoundBuffer : public TSoundBuffer {
public:
  explicit TOggSoundBuffer(const std::string& fileName);
};

class TSoundSampleManager : public TManager {
public:
  // The sample of that file, loaded on first use. Null while sound is disabled (or there is no
  // sound manager). The name is resolved through the search paths (a missing file raises
  // "File not found: <name>"); the resolved name is the cache key. Extensions other than
  // ".wav" and ".ogg" (any letter case) raise EEngineError.
  TRefPtr<ISoundSample> LoadSample(const std::string& fileName);
};
