/*
 * Test scaffolding for loading "Gui" files without GL: reference-counted sized textures, a loader
 * that hands them out by file name, a scene that wires a framework to its own viewport, and
 * self-deleting temp folders. TNamedTextureLoader installs itself as the global texture loader on
 * construction and removes itself on destruction, so each TGuiFileScene member is in place before
 * any LoadFromFile call. WriteGuiDocument builds the inverse of a load: a "Gui" root with size,
 * active frame name, font elements and each frame in index order.
 */
#include "GuiFileTestSupport.h"

#include <unistd.h>

#include <atomic>
#include <fstream>

#include "engine/gui/GuiGL.h"
#include "platform/Convert.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/Xml.h"

// The count starts at zero and the first TRefPtr raises it to one, so the texture deletes itself
// when the last holder lets go.
int32_t TSizedTexture::_Release() {
  const int32_t left = --count_;
  if (left == 0) delete this;
  return left;
}

void TSizedTexture::Bind() {}

TNamedTextureLoader::TNamedTextureLoader(std::vector<std::string> names) {
  // The map keeps one reference to each texture, so textures outlive any sprite that drops them
  // until the loader itself is destroyed.
  for (const std::string& name : names) textures_[name] = TRefPtr<ITexture>(new TSizedTexture(64, 64));
  SetGuiTextureLoader(this);
}

TRefPtr<ITexture> TNamedTextureLoader::GetTexture(const std::string& fileName) {
  auto it = textures_.find(fileName);
  // Components that name an unknown image fail with this message, which the error tests expect
  // verbatim after the nesting prefixes.
  if (it == textures_.end()) throw Exception(Format("File not found: %s", fileName.c_str()));
  return it->second;
}

std::vector<std::string> FixtureImages() {
  return {"panel.tga", "icons.tga", "buttons.tga", "edit.tga", "map.tga", "mask.tga"};
}

TGuiFileScene::TGuiFileScene() {
  // The "Gui" files name the toolkit's classes, known from start-up on (again: no change).
  RegisterGuiToolkitClasses();
  // The lambda returns the scene's viewport by value on each call, and the scale is refreshed
  // straight after so the framework starts from the 800 x 600 viewport before any load.
  framework.SetViewportSource([this] { return viewport; });
  framework.RefreshViewportScale();
}

TTempFolder::TTempFolder() {
  // The process id plus a per-process serial keeps folders distinct both between concurrent test
  // processes and between scenes in one process.
  static std::atomic<int> serial{0};
  path_ = std::filesystem::temp_directory_path() /
          ("guifile-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
  std::filesystem::create_directories(path_);
}

TTempFolder::~TTempFolder() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TTempFolder::Write(const std::string& name, const std::string& text) const {
  const std::string path = Path(name);
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete before its path is returned; binary mode keeps damaged bytes as given.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string FixturePath() { return TEST_SOURCE_DIR "/AllClasses.xml"; }

std::string WriteGuiDocument(const TGuiFramework& framework, const std::string& activeFrame,
                             const std::vector<TFontParameters>& fonts) {
  TXmlDocument doc;
  TXmlNode root = doc.Create("Gui");
  root.WriteFloat("Width", framework.Width());
  root.WriteFloat("Height", framework.Height());
  root.WriteString("ActiveFrame", activeFrame);
  for (const TFontParameters& p : fonts) {
    TXmlNode f = root.AddChild("Font");
    f.WriteString("Name", p.Name);
    f.WriteChildString("XMLFilename", p.XMLFilename);
    f.WriteChildString("Charset", p.Charset);
    f.WriteChildString("FontName", p.FontName);
    f.WriteChildString("Size", IntToStr(p.Size));
    // The four style flags are each written as their own boolean child, tested bit by bit against
    // Style.
    f.WriteChildString("Bold", BoolToStr(p.Style & fsBold));
    f.WriteChildString("Italic", BoolToStr(p.Style & fsItalic));
    f.WriteChildString("Underline", BoolToStr(p.Style & fsUnderline));
    f.WriteChildString("StrikeOut", BoolToStr(p.Style & fsStrikeOut));
  }
  for (int i = 0; i < framework.GetFrameCount(); ++i) {
    TXmlNode frame = root.AddChild("Frame");
    // Order carries the frame's index so a reader recreates frames in the same sequence.
    frame.WriteInteger("Order", i);
    framework.GetFrame(i)->WriteToXml(frame);
  }
  return doc.SaveToString();
}
