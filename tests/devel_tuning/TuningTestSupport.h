#pragma once
// Stand-ins for the environment the tuning windows edit, recording every write, and a "Nature"
// file with comments in the layout the shipped files have.
#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "devel/NatureTuning.h"
#include "platform/Format.h"

namespace tuning_test {

class TFakeNatureTuning : public INatureTuning {
public:
  std::array<TColorRGBA, kTunedColorCount> colors{};
  std::string file;
  int writes = 0;

  TColorRGBA& operator[](TTunedColor c) { return colors[static_cast<int>(c)]; }
  TColorRGBA Color(TTunedColor which) const override { return colors[static_cast<int>(which)]; }
  void SetColor(TTunedColor which, const TColorRGBA& color) override {
    colors[static_cast<int>(which)] = color;
    ++writes;
  }
  std::string NatureFile() const override { return file; }
};

class TFakeWaterTuning : public IWaterTuning {
public:
  std::array<float, kWaterValueCount> values{};
  TColorRGBA deepColor{};
  std::string file;
  // Every write in order: the value's index, or "DeepColor".
  std::vector<std::string> writes;

  float& operator[](TWaterValue v) { return values[static_cast<int>(v)]; }
  float Value(TWaterValue which) const override { return values[static_cast<int>(which)]; }
  void SetValue(TWaterValue which, float value) override {
    values[static_cast<int>(which)] = value;
    writes.push_back(std::to_string(static_cast<int>(which)));
  }
  TColorRGBA DeepColor() const override { return deepColor; }
  void SetDeepColor(const TColorRGBA& color) override {
    deepColor = color;
    writes.push_back("DeepColor");
  }
  std::string NatureFile() const override { return file; }
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A complete "Nature" file; the colour elements and the water values can be replaced.
struct TNatureFixture {
  std::string fog = R"(<FogColor R="10" G="20" B="30" />)";
  std::string ambient = R"(<Ambient R="51" G="102" B="153" />)";
  std::string diffuse = R"(<Diffuse R="255" G="204" B="0" />)";
  std::string specular = R"(<Specular R="1" G="2" B="3" />)";
  std::string water = R"(		<DeepVisibility>6</DeepVisibility>
		<DeepColor R="20" G="40" B="60" />
		<Waves0AnimSpeed>12</Waves0AnimSpeed>
		<Waves1AnimSpeed>20</Waves1AnimSpeed>
		<WavesBaseAnimSpeed>0.01</WavesBaseAnimSpeed>
		<WavesInvSize1>0.05</WavesInvSize1>
		<WavesInvSize2>0.125</WavesInvSize2>
		<WavesBlend>0.35</WavesBlend>
		<WavesImageSize>128</WavesImageSize>
		<WavesPointCount>40</WavesPointCount>
		<WavesFrameCount>16</WavesFrameCount>
		<DisortionX>0.02</DisortionX>
		<DisortionY>0.03</DisortionY>
		<WavesFile>waves.cache</WavesFile>
		<BeachMeshFile>Beach.kvb</BeachMeshFile>
		<BeachWavesInvSize>0.0016666667</BeachWavesInvSize>
		<BeachSurgeHeight>3</BeachSurgeHeight>
		<BeachHeightWeight>0.6</BeachHeightWeight>
		<HeightMult>0.5</HeightMult>
)";

  std::string Text() const {
    return R"(<?xml version="1.0" encoding="utf-8"?>
<!-- The test island at dusk. -->
<Nature>
	<EnvCubeMap>
		<Front>f.tga</Front>
		<Back>b.tga</Back>
		<Left>l.tga</Left>
		<Right>r.tga</Right>
		<Top>t.tga</Top>
		<Bottom>d.tga</Bottom>
	</EnvCubeMap>
	)" + fog + R"(
	<Sun>
		<!-- Towards the sun. -->
		<Direction X="0.35" Y="0.45" Z="0.82" />
		)" + ambient + R"(
		)" + diffuse + R"(
		)" + specular + R"(
	</Sun>
	<Sky>
		<MeshFilename>sky.sob</MeshFilename>
		<TextureFilename>unused.tga</TextureFilename>
		<KeepHorizont>true</KeepHorizont>
	</Sky>
	<LensEffect TextureFile="flare.tga" FrameSizeX="64" FrameSizeY="64">
		<Dummy />
		<Flare LengthScale="0" SizeScale="0.25" />
	</LensEffect>
	<Water>
		<WaveBase>0</WaveBase>
		<WaveRange>0.6</WaveRange>
)" + water + R"(	</Water>
	<GroundCollisionMeshFile>terrain.kvb</GroundCollisionMeshFile>
	<GroundCollisionStorageFile>ground.cache</GroundCollisionStorageFile>
	<GroundCollisionSize>256</GroundCollisionSize>
</Nature>
)";
  }
};

inline std::string RGBElement(const char* name, int r, int g, int b) {
  return Format("<%s R=\"%d\" G=\"%d\" B=\"%d\" />", name, r, g, b);
}

}  // namespace tuning_test
