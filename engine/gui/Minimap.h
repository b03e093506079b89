#pragma once
// The minimap: a map image shown inside the sprite's rectangle, limited to where a mask image is
// opaque, tinted by the sprite's colour, with icons placed in map coordinates (the space in
// which the map image covers (0, 0) to (MapWidth, MapHeight) before the map's own position,
// pivot and rotation). Icons may be pinned to a circle around the centre when they would leave.
//
// The masking uses the stencil buffer: the mask region is marked with 1 and everything is drawn
// where the stencil equals 1; the marks are cleared again before the draw returns, so nothing
// carries over to the next frame or to other drawing.
#include <memory>
#include <string>
#include <vector>

#include "engine/gui/Sprite.h"

struct TMinimapIcon {
  std::string Name;
  bool ClampToEdge = false;
  bool Clamped = false;  // output: pinned to the edge circle
  bool Visible = true;
  int Frame = 0;
  TVec2 Position{0, 0};  // map coordinates of the icon's centre
  float Rotation = 0;    // degrees
  float Size = 0;        // design units
  TColorRGBA Color{1, 1, 1, 1};
  uint32_t Data1 = 0, Data2 = 0;  // the host's own
};

// Where an icon goes: its position, or pinned towards centre at limit (with the hysteresis of
// Clamped: set past 1.05 x limit, cleared within limit, kept between).
TVec2 PlaceMinimapIcon(TMinimapIcon& icon, const TVec2& centre, float limit);

// Edge lines of a rectangle given by its corners (c0..c3 in drawing order): a x + b y + c,
// negative inside.
struct TMinimapEdge {
  float a = 0, b = 0, c = 0;
  float At(const TVec2& p) const { return a * p.x + b * p.y + c; }
};
void MinimapEdges(const TVec2 corners[4], TMinimapEdge edges[4]);
// Whether an icon centred at p (frame coordinates) is skipped: half its size or more outside
// any edge.
bool MinimapSkipsIcon(const TMinimapEdge edges[4], const TVec2& p, float size);

class TMinimap : public TAbstractSprite {
public:
  GUI_COMPONENT_CLASS(TMinimap)
  void Init(const std::string& name, TGuiComponent* parent) override;
  void BeforeDestroy() override;
  void Assign(const TGuiComponent& source) override;
  void DrawSprite() override;
  void ReadFromXml(const TXmlNode& node) override;
  void WriteToXml(TXmlNode& node) const override;

  void AddIcon(const TMinimapIcon& icon) { icons_.push_back(std::make_unique<TMinimapIcon>(icon)); }
  void ClearIcons() { icons_.clear(); }
  int IconCount() const { return int(icons_.size()); }
  TMinimapIcon& Icon(int index) { return *icons_.at(size_t(index)); }

  const std::string& MaskFile() const { return maskFile_; }
  // Loads the mask through the texture loader; empty removes it.
  void SetMaskFile(const std::string& fileName);
  ITexture* MaskTexture() const { return maskTexture_.get(); }
  int MarginDist() const { return marginDist_; }
  void SetMarginDist(int value) { marginDist_ = value; }

  // The map sprite's image, size, position, pivot and rotation.
  const std::string& MapImage() const { return map_->Image(); }
  void SetMapImage(const std::string& fileName) { map_->SetImage(fileName); }
  float MapWidth() const { return map_->Width(); }
  float MapHeight() const { return map_->Height(); }
  void SetMapWidth(float v) { map_->SetWidth(v); }
  void SetMapHeight(float v) { map_->SetHeight(v); }
  float MapPosX() const { return map_->Left(); }
  float MapPosY() const { return map_->Top(); }
  void SetMapPosX(float v) { map_->SetLeft(v); }
  void SetMapPosY(float v) { map_->SetTop(v); }
  float MapPivotX() const { return map_->PivotLeft(); }
  float MapPivotY() const { return map_->PivotTop(); }
  void SetMapPivotX(float v) { map_->SetPivotLeft(v); }
  void SetMapPivotY(float v) { map_->SetPivotTop(v); }
  float MapRotation() const { return map_->Rotation(); }
  void SetMapRotation(float degrees) { map_->SetRotation(degrees); }
  // The icon atlas and its frame size (index 0: x, 1: y; another index reads -1, writes nothing).
  const std::string& Icons() const { return iconSprite_->Image(); }
  void SetIcons(const std::string& fileName) { iconSprite_->SetImage(fileName); }
  int IconTexSize(int index) const;
  void SetIconTexSize(int index, int value);

  TSprite* MapSprite() const { return map_; }
  TFrameSprite* IconSprite() const { return iconSprite_; }

  // Places every visible icon as a draw would (Clamped updated) and answers, per icon, whether
  // it is drawn; without GL this is all a draw does.
  std::vector<bool> LayoutIcons();

private:
  void WriteMask() const;
  // Places one icon on the icon sprite; false when it is skipped.
  bool PlaceIcon(TMinimapIcon& icon, const TMinimapEdge edges[4]);

  TSprite* map_ = nullptr;               // child
  TFrameSprite* iconSprite_ = nullptr;   // child of map_
  std::string maskFile_;
  TRefPtr<ITexture> maskTexture_;
  std::vector<std::unique_ptr<TMinimapIcon>> icons_;
  int marginDist_ = 0;
};
