/*
 * Keeps the cursor position and capture deltas in client coordinates by polling an owned cursor
 * source. Without a source, or while the window is not in front, nothing is updated and buttons
 * read as up.
 */
#include "engine/input/MouseReader.h"

#include "platform/KeyCodes.h"

TMouseReader::TMouseReader() = default;
TMouseReader::~TMouseReader() = default;

void TMouseReader::SetSource(std::unique_ptr<ICursorSource> source) { source_ = std::move(source); }

bool TMouseReader::IsForeground() const { return source_ != nullptr && source_->IsForeground(); }

void TMouseReader::Update() {
  if (!IsForeground()) return;
  int screenX = 0, screenY = 0, originX = 0, originY = 0;
  source_->GetCursorPos(screenX, screenY);
  source_->GetClientOrigin(originX, originY);
  cursorX_ = screenX - originX;
  cursorY_ = screenY - originY;
  // Example: origin (100, 50), capture point (320, 240), cursor at screen (430, 300). The cursor
  // becomes (330, 250), the delta (10, 10), and the cursor is put back at screen (420, 290), so
  // the next step measures from the point again.
  if (captured_) {
    const int centreX = originX + captureCentreX_;
    const int centreY = originY + captureCentreY_;
    captureDeltaX_ = screenX - centreX;
    captureDeltaY_ = screenY - centreY;
    source_->SetCursorPos(centreX, centreY);
  }
}

void TMouseReader::SetCaptured(bool value) {
  // Only the change from off to on moves the cursor. The deltas are cleared either way, so no
  // movement from before the switch is reported.
  if (value && !captured_ && source_ != nullptr) {
    int originX = 0, originY = 0;
    source_->GetClientOrigin(originX, originY);
    source_->SetCursorPos(originX + captureCentreX_, originY + captureCentreY_);
  }
  captured_ = value;
  captureDeltaX_ = 0;
  captureDeltaY_ = 0;
}

bool TMouseReader::ButtonDown(int code) const { return IsForeground() && source_->IsButtonDown(code); }
bool TMouseReader::LeftButton() const { return ButtonDown(VK_LBUTTON); }
bool TMouseReader::MiddleButton() const { return ButtonDown(VK_MBUTTON); }
bool TMouseReader::RightButton() const { return ButtonDown(VK_RBUTTON); }
