// The "Gui" file: reading and writing of every component class, and the framework's loader.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/gui/FontManager.h"
#include "engine/gui/GuiButton.h"
#include "engine/gui/GuiEdit.h"
#include "engine/gui/GuiFramework.h"
#include "engine/gui/GuiRegistry.h"
#include "engine/gui/GuiResources.h"
#include "engine/gui/Minimap.h"
#include "engine/gui/TextSprite.h"
#include "platform/Convert.h"
#include "platform/DataError.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/Latin1.h"
#include "platform/TextCase.h"
#include "platform/Xml.h"

namespace {
const TColorRGBA kWhite{1, 1, 1, 1};
const TColorRGBA kOpaqueBlack{0, 0, 0, 1};


// An empty name gives no font without asking the manager. A non-empty name with no manager is an
// error.
TRefPtr<IFont> FontByName(const std::string& name) {
  if (name.empty()) return nullptr;
  if (!FontManager()) throw Exception(Format("TFontManager.GetFont: %s not found. ", name.c_str()));
  return FontManager()->GetFont(name);
}

std::string FontNameOf(IFont* font) { return font ? font->GetName() : std::string(); }

// Both the element and its X and Y attributes are required.
TVec2 ReadVec(const TXmlNode& node, std::string_view name) {
  const TXmlNode e = node.RequiredChild(name);
  return {e.RequiredFloat("X"), e.RequiredFloat("Y")};
}

bool ReadColor(const TXmlNode& node, std::string_view name, TColorRGBA& color) {
  const TXmlNode e = node.Child(name);
  if (!e) return false;
  color = {e.RequiredFloat("R"), e.RequiredFloat("G"), e.RequiredFloat("B"), e.RequiredFloat("A")};
  return true;
}

TColorRGBA RequiredColor(const TXmlNode& node, std::string_view name) {
  TColorRGBA color;
  // ReadColor returns false only when the element is missing; RequiredChild then reports that
  // missing element.
  if (!ReadColor(node, name, color)) node.RequiredChild(name);
  return color;
}

// Rounds to the given decimal places, and infinities and NaN pass through unchanged. Example:
// 0.12345 with 3 decimals becomes round(123.45) / 1000 = 0.123.
double Rounded(float value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::isfinite(value) ? std::round(double(value) * scale) / scale : double(value);
}

void WriteChildFloat(TXmlNode& node, std::string_view name, float value) {
  node.WriteChildString(name, FloatToStr(Rounded(value, 3)));
}
void WriteChildInt(TXmlNode& node, std::string_view name, int value) {
  node.WriteChildString(name, IntToStr(value));
}
void WriteChildBool(TXmlNode& node, std::string_view name, bool value) {
  node.WriteChildString(name, BoolToStr(value));
}
void WriteVec(TXmlNode& node, std::string_view name, float x, float y) {
  TXmlNode e = node.AddChild(name);
  e.WriteFloat("X", Rounded(x, 3));
  e.WriteFloat("Y", Rounded(y, 3));
}
// Three decimals unless asked otherwise; the edit box writes its back and text colours with one.
void WriteColor(TXmlNode& node, std::string_view name, const TColorRGBA& c, int decimals = 3) {
  TXmlNode e = node.AddChild(name);
  e.WriteFloat("R", Rounded(c.r, decimals));
  e.WriteFloat("G", Rounded(c.g, decimals));
  e.WriteFloat("B", Rounded(c.b, decimals));
  e.WriteFloat("A", Rounded(c.a, decimals));
}

// Image names are written without their folder.
std::string FilePart(const std::string& path) {
  // Both slash kinds end the folder, and a name with neither comes back whole. Example:
  // "gui\img/a.png" gives "a.png".
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

// ---- TGuiComponent ----------------------------------------------------------------------------

void TGuiComponent::ReadFromXml(const TXmlNode& node) {
  // Components read their children by recursion: a tree nested past any real screen is refused.
  // The outermost component read (a frame) is the first level, as the other readers count.
  int depth = 1;
  // Example: a component whose parent is a frame with no parent counts depth 2.
  for (const TGuiComponent* c = Parent(); c; c = c->Parent()) ++depth;
  node.CheckNesting(depth, "TGuiComponent.ReadFromXml");
  SetVisible(node.RequiredChildBool("Visible"));
  // Visible is required; a missing VisibleImplicit means true, matching the writer, which writes
  // it only when false.
  SetImplicitlyVisible(node.Child("VisibleImplicit") ? node.RequiredChildBool("VisibleImplicit") : true);
  SetName(node.ReadString("Name"));
  // By Order; an element goes before those of equal Order already taken, so equal Orders come
  // out in reverse document order.
  std::vector<std::pair<int32_t, TXmlNode>> ordered;
  for (const TXmlNode& e : node.Children("Component")) {
    const int32_t order = e.ReadInteger("Order", 0);
    // Each element goes before the first one taken with an Order at least as large. Example: A(2),
    // B(1), C(1) in document order come out C, B, A.
    auto at = std::find_if(ordered.begin(), ordered.end(), [order](const auto& o) { return o.first >= order; });
    ordered.insert(at, {order, e});
  }
  for (const auto& [order, e] : ordered) {
    const std::string className = e.ReadString("ClassName");
    const TGuiComponentClass* cls = FindGuiComponentClass(className);
    if (!cls) throw EEngineError(Format("TGuiComponent.ReadFromXml: unknown child class %s! ", className.c_str()));
    const std::string childName = e.ReadString("Name");
    // The child gets this component as parent before it reads, so its depth count includes the
    // whole chain.
    TGuiComponent* child = cls->Create(childName, this);
    try {
      child->ReadFromXml(e);
    } catch (const EXmlNestingError&) {
      throw;  // one line, not one per level it passed
    } catch (const std::exception& cause) {
      // The half-read child stays; the message keeps the innermost cause.
      throw EEngineError(Format("TGuiComponent.ReadFromXml: %s> error read child %s: %s", Name().c_str(),
                                childName.c_str(), cause.what()));
    }
  }
}

void TGuiComponent::WriteToXml(TXmlNode& node) const {
  for (int i = 0; i < GetChildCount(); ++i) {
    const TGuiComponent* child = GetChild(i);
    if (child->RedirectTarget()) continue;  // inner sprites of composite controls
    TXmlNode e = node.AddChild("Component");
    // Order is the child's index, unique per child, so a file written here reads back in the same
    // order.
    e.WriteInteger("Order", i);
    child->WriteToXml(e);
  }
  const std::string className = GetGuiComponentClassName(GetClass());
  if (className.empty())
    throw EEngineError(Format("TGuiComponent.WriteToXml: unknown child class %s! ", ClassName()));
  node.WriteString("ClassName", className);
  WriteChildBool(node, "Visible", Visible());
  // Written only when false; the reader takes a missing element as true.
  if (!ImplicitlyVisible()) WriteChildBool(node, "VisibleImplicit", false);
  node.WriteString("Name", Name());
}

// ---- TTransformableGuiComponent ---------------------------------------------------------------

void TTransformableGuiComponent::ReadFromXml(const TXmlNode& node) {
  TGuiComponent::ReadFromXml(node);
  // Pivot and Rotation are optional, while Position and Size are required.
  if (node.Child("Pivot")) SetPivot(ReadVec(node, "Pivot"));
  SetPosition(ReadVec(node, "Position"));
  SetSize(ReadVec(node, "Size"));
  if (node.Child("Rotation")) SetRotation(node.RequiredChildFloat("Rotation"));
}

void TTransformableGuiComponent::WriteToXml(TXmlNode& node) const {
  TGuiComponent::WriteToXml(node);
  // Pivot and Rotation are left out when zero.
  if (PivotLeft() != 0 || PivotTop() != 0) WriteVec(node, "Pivot", PivotLeft(), PivotTop());
  WriteVec(node, "Position", Left(), Top());
  WriteVec(node, "Size", Width(), Height());
  if (Rotation() != 0) WriteChildFloat(node, "Rotation", Rotation());
}

// ---- Sprites ----------------------------------------------------------------------------------

void TAbstractSprite::ReadFromXml(const TXmlNode& node) {
  TGuiControl::ReadFromXml(node);
  if (node.Child("AlphaTest")) SetAlphaTest(node.RequiredChildBool("AlphaTest"));
  if (node.Child("Blending")) SetBlending(node.RequiredChildBool("Blending"));
  TColorRGBA color;
  if (ReadColor(node, "Color", color)) SetColor(color);
  if (node.Child("BlendMode")) {
    const std::string mode = node.ChildString("BlendMode");
    // Any other mode name leaves the blend mode as it is.
    if (mode == "additive") SetBlendMode(sbAdditive);
    if (mode == "transparency") SetBlendMode(sbTransparency);
  }
}

void TAbstractSprite::WriteToXml(TXmlNode& node) const {
  TGuiControl::WriteToXml(node);
  if (AlphaTest()) WriteChildBool(node, "AlphaTest", true);
  if (Blending()) WriteChildBool(node, "Blending", true);
  // Colour is written only when it is not white; the reader keeps the current colour when the
  // element is missing.
  if (!(Color() == kWhite)) WriteColor(node, "Color", Color());
  if (BlendMode() == sbAdditive) node.WriteChildString("BlendMode", "additive");
}

void TSprite::ReadFromXml(const TXmlNode& node) {
  TAbstractSprite::ReadFromXml(node);
  // The Image element and its Filename attribute are both required.
  SetImage(node.RequiredChild("Image").RequiredString("Filename"));
}

void TSprite::WriteToXml(TXmlNode& node) const {
  TAbstractSprite::WriteToXml(node);
  node.AddChild("Image").WriteString("Filename", FilePart(Image()));
}

void TFrameSprite::ReadFromXml(const TXmlNode& node) {
  TAbstractSprite::ReadFromXml(node);
  const std::string image = node.RequiredChild("Image").RequiredString("Filename");
  SetFrameTexSizeX(node.RequiredChildInteger("FrameTexSizeX"));
  SetFrameTexSizeY(node.RequiredChildInteger("FrameTexSizeY"));
  // The frames exist only once the image is there: the frame is stored as given first.
  SetActiveFrameUnclamped(node.RequiredChildInteger("ActiveFrame"));
  // Set last, so the image meets the frame sizes and the active frame already stored.
  SetImage(image);
}

void TFrameSprite::WriteToXml(TXmlNode& node) const {
  TAbstractSprite::WriteToXml(node);
  node.AddChild("Image").WriteString("Filename", FilePart(Image()));
  WriteChildInt(node, "FrameTexSizeX", FrameTexSizeX());
  WriteChildInt(node, "FrameTexSizeY", FrameTexSizeY());
  WriteChildInt(node, "ActiveFrame", ActiveFrame());
}

void TTextSprite::ReadFromXml(const TXmlNode& node) {
  TAbstractSprite::ReadFromXml(node);
  // FontName must be present but may be empty, which gives a text sprite with no font.
  SetFont(FontByName(node.RequiredChildString("FontName")));
  if (node.Child("LineSize")) SetLineSize(node.RequiredChildFloat("LineSize"));
  SetDrawShadow(node.RequiredChildBool("DrawShadow"));
  SetShadowDistance(node.RequiredChildFloat("ShadowDistance"));
  TColorRGBA shadow;
  if (ReadColor(node, "ShadowColor", shadow)) SetShadowColorRGBA(shadow);
  SetUseKerning(node.RequiredChildBool("UseKerning"));
  std::vector<std::string> lines;
  if (const TXmlNode list = node.Child("Lines")) {
    // Every child of Lines counts as one line, whatever its tag.
    for (const TXmlNode& line : list.Children()) lines.push_back(FontTextOf(line));
    if (list.HasAttribute("Localize")) SetLocalize(list.RequiredBool("Localize"));
  }
  // A missing Lines element leaves an empty list.
  SetLines(std::move(lines));
  SetWordWrap(node.Child("WordWrap") ? node.RequiredChildBool("WordWrap") : false);
  // A missing value gives -1, and the writer leaves out negative values, so the two agree.
  SetFirstVisibleLine(node.ChildInteger("FirstVisibleLine", -1));
  SetCountVisibleLines(node.ChildInteger("CountVisibleLines", -1));
  if (node.Child("RightMargin")) {
    // RightMargin sets the width, and the height is then taken from the text measured after that.
    SetWidth(node.RequiredChildFloat("RightMargin"));
    SetHeight(GetTextHeight());
  }
  if (node.Child("TextAlign")) {
    const int32_t align = node.RequiredChildInteger("TextAlign");
    // Values outside taLeft..taCenter raise an error naming the TextAlign element.
    if (align < taLeft || align > taCenter) node.RequiredChild("TextAlign").RaiseError("", "TextAlign must be 0, 1 or 2");
    SetTextAlign(TGuiTextAlign(align));
  }
}

void TTextSprite::WriteToXml(TXmlNode& node) const {
  TAbstractSprite::WriteToXml(node);
  node.WriteChildString("FontName", FontNameOf(Font()));
  if (LineSize() != 0) WriteChildFloat(node, "LineSize", LineSize());
  WriteChildBool(node, "DrawShadow", DrawShadow());
  WriteChildFloat(node, "ShadowDistance", ShadowDistance());
  // ShadowColor is always written, though the reader treats it as optional.
  WriteColor(node, "ShadowColor", ShadowColorRGBA());
  WriteChildBool(node, "UseKerning", UseKerning());
  TXmlNode list = node.AddChild("Lines");
  list.WriteBool("Localize", Localize());
  // Lines are held in Latin-1 and written as UTF-8.
  for (const std::string& line : Lines()) list.AddChild("Line").SetText(Latin1ToUtf8(line));
  if (WordWrap()) WriteChildBool(node, "WordWrap", true);
  if (FirstVisibleLine() >= 0) WriteChildInt(node, "FirstVisibleLine", FirstVisibleLine());
  if (CountVisibleLines() >= 0) WriteChildInt(node, "CountVisibleLines", CountVisibleLines());
  WriteChildInt(node, "TextAlign", int(TextAlign()));
}

// ---- Buttons and the edit box -----------------------------------------------------------------

void TGuiButton::ReadFromXml(const TXmlNode& node) {
  TFrameSprite::ReadFromXml(node);
  SetFocusedFrame(node.RequiredChildInteger("FocusedFrame"));
  SetDisabledFrame(node.RequiredChildInteger("DisabledFrame"));
  SetNormalFrame(node.RequiredChildInteger("NormalFrame"));
  if (const TXmlNode caption = node.Child("Caption")) SetCaption(FontTextOf(caption));
  if (node.Child("CaptionFont")) SetCaptionFont(FontByName(node.ChildString("CaptionFont")));
  TColorRGBA caption;
  if (ReadColor(node, "CaptionColor", caption) && CaptionSprite()) CaptionSprite()->SetColor(caption);
  if (node.Child("IconListFile")) {
    const std::string icons = node.ChildString("IconListFile");
    const int sizeX = node.RequiredChildInteger("IconListFrameTexSizeX");
    const int sizeY = node.RequiredChildInteger("IconListFrameTexSizeY");
    // Both sizes are read before any icon setter runs, so a missing size fails with the icon
    // settings untouched.
    SetIconList(icons);
    SetIconListFrameTexSizeX(sizeX);
    SetIconListFrameTexSizeY(sizeY);
  }
  if (node.Child("IconIndex")) SetIconIndex(node.RequiredChildInteger("IconIndex"));
  // Every loaded button ends up enabled, and StateChanged then shows the frame for its state.
  SetEnabled(true);
  StateChanged();
}

void TGuiButton::WriteToXml(TXmlNode& node) const {
  TFrameSprite::WriteToXml(node);
  WriteChildInt(node, "FocusedFrame", FocusedFrame());
  WriteChildInt(node, "DisabledFrame", DisabledFrame());
  WriteChildInt(node, "NormalFrame", NormalFrame());
  if (!Caption().empty()) node.WriteChildString("Caption", Latin1ToUtf8(Caption()));
  if (CaptionFont()) node.WriteChildString("CaptionFont", CaptionFont()->GetName());
  // Always written: opaque black when there is no caption sprite.
  WriteColor(node, "CaptionColor", CaptionSprite() ? CaptionSprite()->Color() : kOpaqueBlack);
  // Icon data is written only when an icon sprite exists, and IconIndex only when it is not
  // negative.
  if (IconSprite()) {
    node.WriteChildString("IconListFile", FilePart(IconList()));
    WriteChildInt(node, "IconListFrameTexSizeX", IconListFrameTexSizeX());
    WriteChildInt(node, "IconListFrameTexSizeY", IconListFrameTexSizeY());
  }
  if (IconIndex() >= 0) WriteChildInt(node, "IconIndex", IconIndex());
}

void TGuiTextButton::ReadFromXml(const TXmlNode& node) {
  TTextSprite::ReadFromXml(node);
  // All five colours are required, so a file missing any of them is refused.
  focused_ = RequiredColor(node, "FocusedColor");
  focusedShadow_ = RequiredColor(node, "FocusedShadowColor");
  disabled_ = RequiredColor(node, "DisabledColor");
  normal_ = RequiredColor(node, "NormalColor");
  normalShadow_ = RequiredColor(node, "NormalShadowColor");
  // Applies the colours just read to the sprite's current state.
  StateChanged();
}

void TGuiTextButton::WriteToXml(TXmlNode& node) const {
  TTextSprite::WriteToXml(node);
  WriteColor(node, "FocusedColor", focused_);
  WriteColor(node, "FocusedShadowColor", focusedShadow_);
  WriteColor(node, "DisabledColor", disabled_);
  WriteColor(node, "NormalColor", normal_);
  WriteColor(node, "NormalShadowColor", normalShadow_);
}

void TGuiEdit::ReadFromXml(const TXmlNode& node) {
  TGuiControl::ReadFromXml(node);
  // The font is set before the size, since SetFontSize fits the height to this font's line size.
  TRefPtr<IFont> font = FontByName(node.RequiredChildString("FontName"));
  if (caption_) caption_->SetFont(std::move(font));
  SetFontSize(node.RequiredChildFloat("FontSize"));
  // SetText also puts the caret at the end of the loaded text.
  SetText(FontTextOf(node.RequiredChild("Text")));
  if (node.Child("BackImage")) SetBackImage(node.ChildString("BackImage"));
  TColorRGBA color;
  // BackColor and TextColor are optional; a missing element keeps the child's current colour.
  if (ReadColor(node, "BackColor", color) && background_) background_->SetColor(color);
  if (ReadColor(node, "TextColor", color) && caption_) caption_->SetColor(color);
  SetDrawShadow(node.RequiredChildBool("DrawShadow"));
  SetShadowDistance(node.RequiredChildFloat("ShadowDistance"));
  const TColorRGBA shadow = RequiredColor(node, "ShadowColor");
  if (caption_) caption_->SetShadowColorRGBA(shadow);
}

void TGuiEdit::WriteToXml(TXmlNode& node) const {
  TGuiControl::WriteToXml(node);
  node.WriteChildString("FontName", FontNameOf(caption_ ? caption_->Font() : nullptr));
  WriteChildFloat(node, "FontSize", FontSize());
  node.WriteChildString("Text", Latin1ToUtf8(Text()));
  if (!BackImage().empty()) node.WriteChildString("BackImage", FilePart(BackImage()));
  // Written with one decimal. Example: 0.25 becomes round(2.5) / 10 = 0.3.
  if (background_ && !(background_->Color() == kWhite)) WriteColor(node, "BackColor", background_->Color(), 1);
  if (caption_ && !(caption_->Color() == kOpaqueBlack)) WriteColor(node, "TextColor", caption_->Color(), 1);
  WriteChildBool(node, "DrawShadow", DrawShadow());
  WriteChildFloat(node, "ShadowDistance", ShadowDistance());
  // Without a caption sprite, a half-transparent black is written.
  WriteColor(node, "ShadowColor", caption_ ? caption_->ShadowColorRGBA() : TColorRGBA{0, 0, 0, 0.5f});
}

// ---- The minimap ------------------------------------------------------------------------------

void TMinimap::ReadFromXml(const TXmlNode& node) {
  TAbstractSprite::ReadFromXml(node);
  // Image names are optional; each setter runs only when its element is present.
  if (node.Child("MaskFile")) SetMaskFile(node.ChildString("MaskFile"));
  if (node.Child("MapImage")) SetMapImage(node.ChildString("MapImage"));
  if (node.Child("Icons")) SetIcons(node.ChildString("Icons"));
  SetMapWidth(node.RequiredChildFloat("MapWidth"));
  SetMapHeight(node.RequiredChildFloat("MapHeight"));
  SetMapPosX(node.RequiredChildFloat("MapPosX"));
  SetMapPosY(node.RequiredChildFloat("MapPosY"));
  SetMapPivotX(node.RequiredChildFloat("MapPivotX"));
  SetMapPivotY(node.RequiredChildFloat("MapPivotY"));
  SetMapRotation(node.RequiredChildFloat("MapRotation"));
  // Index 0 is the X size and index 1 the Y size.
  SetIconTexSize(0, node.RequiredChildInteger("IconTexSizeX"));
  SetIconTexSize(1, node.RequiredChildInteger("IconTexSizeY"));
  // A missing MarginDist reads as 0, though the writer always writes it.
  SetMarginDist(node.ChildInteger("MarginDist", 0));
}

void TMinimap::WriteToXml(TXmlNode& node) const {
  TAbstractSprite::WriteToXml(node);
  if (!MaskFile().empty()) node.WriteChildString("MaskFile", FilePart(MaskFile()));
  if (!MapImage().empty()) node.WriteChildString("MapImage", FilePart(MapImage()));
  if (!Icons().empty()) node.WriteChildString("Icons", FilePart(Icons()));
  WriteChildFloat(node, "MapWidth", MapWidth());
  WriteChildFloat(node, "MapHeight", MapHeight());
  WriteChildFloat(node, "MapPosX", MapPosX());
  WriteChildFloat(node, "MapPosY", MapPosY());
  WriteChildFloat(node, "MapPivotX", MapPivotX());
  WriteChildFloat(node, "MapPivotY", MapPivotY());
  WriteChildFloat(node, "MapRotation", MapRotation());
  WriteChildInt(node, "IconTexSizeX", IconTexSize(0));
  WriteChildInt(node, "IconTexSizeY", IconTexSize(1));
  WriteChildInt(node, "MarginDist", MarginDist());
}

// ---- The framework's loader -------------------------------------------------------------------

void TGuiFramework::LoadFonts(const std::vector<TXmlNode>& fontElements, std::vector<TRefPtr<IFont>>& fonts) {
  for (const TXmlNode& e : fontElements) {
    TFontParameters p;
    // The XML font file is looked up only when named.
    const std::string xml = e.ChildString("XMLFilename");
    if (!xml.empty()) p.XMLFilename = FindGuiDataFile(xml);
    p.Name = e.ReadString("Name");
    p.Charset = FontTextOf(e.Child("Charset"));
    p.FontName = e.ChildString("FontName");
    p.Size = e.ChildInteger("Size", 0);
    // Each missing style flag counts as false, and the set flags are joined into one byte.
    p.Style = uint8_t((e.ChildBool("Bold", false) ? fsBold : 0) | (e.ChildBool("Italic", false) ? fsItalic : 0) |
                      (e.ChildBool("Underline", false) ? fsUnderline : 0) |
                      (e.ChildBool("StrikeOut", false) ? fsStrikeOut : 0));
    // The manager is checked per font, so a file with no Font elements needs no manager.
    if (!FontManager()) throw EEngineError("TGuiFramework.LoadFonts: no font manager");
    fonts.push_back(FontManager()->AddFont(p));
  }
}

void TGuiFramework::LoadFromFile(const std::string& fileName) {
  TXmlDocument doc;
  // The name is resolved first; doc.FileName then names the file in the errors of the block below.
  doc.LoadFromFile(FindGuiDataFile(fileName));
  // Class names, fonts and frames all come from this file: its errors name it.
  NamingFile(doc.FileName(), [&] {
    const TXmlNode root = doc.RequiredDocumentElement("Gui");
    // The design size comes before Clear, so a file missing Width or Height fails before the old
    // screens go.
    SetDesignSize(root.RequiredFloat("Width"), root.RequiredFloat("Height"));
    // The screens of an earlier load go first, and the fonts they held with them, so that a file
    // loaded again makes its fonts anew instead of meeting their names in the cache. The default
    // font the manager keeps for buttons and edit boxes is let go too when it is one of them.
    Clear();
    const std::vector<TXmlNode> fontElements = root.Children("Font");
    if (TFontManager* manager = FontManager())
      if (IFont* current = manager->DefaultFontIfSet())
        for (const TXmlNode& e : fontElements)
          if (SameText(e.ReadString("Name"), current->GetName())) {
            manager->DropDefaultFont();
            break;
          }
    // Held only while the screens are read: fonts no component took go with the array.
    std::vector<TRefPtr<IFont>> fonts;
    LoadFonts(fontElements, fonts);
    // Frames are read in document order; each one takes its name from its own element.
    for (const TXmlNode& e : root.Children("Frame")) AddFrame("", false)->ReadFromXml(e);
    fonts.clear();
    // The active frame is chosen only after every frame in the file exists.
    SetActiveFrame(root.ReadString("ActiveFrame"));
  });
}
