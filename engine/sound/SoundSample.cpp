/*
 * Loads whole WAV or Ogg Vorbis files into OpenAL buffers and caches them in the sample manager
 * under the resolved file name. LoadSample returns a cached sample when there is one; otherwise it
 * picks the buffer class by the lowercased extension. Each buffer constructor decodes its file and
 * hands the PCM to Upload, which turns an OpenAL refusal into EEngineError. While sound is
 * disabled, or without a sound manager, no file is touched and null is returned.
 */
#include "engine/sound/SoundSample.h"

#include <AL/al.h>

#include <filesystem>

#include "core/Console.h"
#include "core/FileServices.h"
#include "engine/sound/OggReader.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/WavReader.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/TextCase.h"

namespace {
// The text OpenAL gives for the code, or the code in hex when alGetString returns null.
std::string AlErrorName(ALenum error) {
  const ALchar* text = alGetString(error);
  return text ? std::string(text) : Format("0x%x", unsigned(error));
}
}  // namespace

TSoundBuffer::TSoundBuffer() { alGenBuffers(1, &buffer_); }

TSoundBuffer::~TSoundBuffer() {
  if (buffer_) alDeleteBuffers(1, &buffer_);
}

void TSoundBuffer::Upload(const char* where, const std::string& fileName, int format, const void* data, size_t size,
                          int frequency) {
  // alBufferData takes a 32-bit signed size, so larger data is refused before the cast would cut
  // it short.
  if (size > size_t(INT32_MAX)) throw EEngineError(Format("%s: %s is too large", where, fileName.c_str()));
  // Reading the error once clears it, so the check after alBufferData sees only this call's error.
  alGetError();  // an error left over from elsewhere is not ours
  alBufferData(buffer_, format, data, ALsizei(size), frequency);
  const ALenum error = alGetError();
  if (error != AL_NO_ERROR)
    throw EEngineError(Format("%s: OpenAL refused the sample data of %s (%s)", where, fileName.c_str(),
                              AlErrorName(error).c_str()));
}

TWavSoundBuffer::TWavSoundBuffer(const std::string& fileName) {
  TWavData wav;
  if (!LoadWavFile(fileName, wav))
    throw EEngineError(Format("TWavSoundBuffer.Create: no data chunk in %s", fileName.c_str()));
  Upload("TWavSoundBuffer.Create", fileName, wav.Format, wav.Data.data(), wav.Data.size(), wav.Frequency);
}

TOggSoundBuffer::TOggSoundBuffer(const std::string& fileName) {
  const TOggPcm pcm = DecodeOggFile(fileName);
  // One channel uploads as mono 16-bit; any other channel count is uploaded as stereo 16-bit.
  Upload("TOggSoundBuffer.Create", fileName, pcm.Channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16,
         pcm.Data.data(), pcm.Data.size(), pcm.Rate);
}

TRefPtr<ISoundSample> TSoundSampleManager::LoadSample(const std::string& fileName) {
  const TSoundManager* sound = SoundManager();
  if (!sound || sound->SoundDisabled()) return nullptr;
  const std::string resolved = FileServices() ? FileServices()->FindFile(fileName) : fileName;
  // Find yields the managed base, so the hit is cast back to the sample interface and shares the
  // cached buffer.
  if (TManagedObject* hit = Find(resolved)) return TRefPtr<ISoundSample>(dynamic_cast<ISoundSample*>(hit));

  ConsoleLog("SoundSampleManager", "Loading " + fileName);
  // Lowercased, so ".WAV" and ".Ogg" match too; taken from the resolved name.
  const std::string ext = LowerCase(std::filesystem::path(resolved).extension().string());
  TRefPtr<TSoundBuffer> sample;
  if (ext == ".wav")
    sample = MakeManaged<TWavSoundBuffer>(resolved);
  else if (ext == ".ogg")
    sample = MakeManaged<TOggSoundBuffer>(resolved);
  else
    throw EEngineError(Format(
        "TSoundSampleManager.LoadSample: unknown sound sample file type \"%s\". Only Wav and Ogg files supported. ",
        ext.c_str()));
  // The resolved name is both the name and the cache key, so a later request that resolves to the
  // same file hits the cache.
  Add(resolved, resolved, sample.get());
  return TRefPtr<ISoundSample>(sample.get());
}
