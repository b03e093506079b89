/*
 * Builds the text of an oval race track scene: Object renders one game object element, and
 * OvalTrackGameScene appends the eight nav points, then the gates, then the start points, between
 * the XML header and the closing tag.
 */
#include "game/race/RaceTrackFile.h"

#include <cmath>
#include <numbers>

#include "platform/Convert.h"

namespace {

// Every object lies in the plane Z=0 with up +Z, and the given strings are pasted in unescaped.
std::string Object(const std::string& name, const std::string& cls, const std::string& layer, float x, float y,
                   float dirX, float dirY, const std::string& attributes) {
  return "  <GameObject Name=\"" + name + "\" ClassName=\"" + cls + "\" Layer=\"" + layer + "\">\n" +
         "    <Translation X=\"" + FloatToStr(x) + "\" Y=\"" + FloatToStr(y) + "\" Z=\"0\"/>\n" +
         "    <Direction X=\"" + FloatToStr(dirX) + "\" Y=\"" + FloatToStr(dirY) + "\" Z=\"0\"/>\n" +
         "    <Up X=\"0\" Y=\"0\" Z=\"1\"/>\n" + "    <CustomAttributes>" + attributes + "</CustomAttributes>\n" +
         "  </GameObject>\n";
}

}  // namespace

std::string OvalTrackGameScene(const TOvalTrack& t) {
  constexpr float kTau = 2.0f * std::numbers::pi_v<float>;
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GameScene>\n";
  for (int i = 0; i < 8; ++i) {
    const float a = kTau * float(i) / 8.0f;
    // This is the ellipse tangent. The Direction written is the tangent turned a quarter turn
    // anticlockwise, which points inward: at a=0 the tangent is (0, radiusY) and the direction is
    // (-1, 0).
    const float tx = -t.radiusX * std::sin(a), ty = t.radiusY * std::cos(a);
    const float length = std::hypot(tx, ty);
    xml += Object("Nav" + std::to_string(i), "NavPoint", "Course", t.centreX + t.radiusX * std::cos(a),
                  t.centreY + t.radiusY * std::sin(a), -ty / length, tx / length,
                  "<Order>" + std::to_string(i) +
                      "</Order><Dist>10</Dist><Track1>1</Track1><Track2>0</Track2><Track3>-1</Track3>");
  }
  for (int g = 0; g < t.gates; ++g) {
    // The gates start half a spacing past angle 0, so four gates sit at 45, 135, 225 and 315
    // degrees, even ones left and odd ones right.
    const float a = kTau * (float(g) + 0.5f) / float(t.gates);
    const float bx = t.centreX + (t.radiusX - t.buoyInset) * std::cos(a);
    const float by = t.centreY + (t.radiusY - t.buoyInset) * std::sin(a);
    // This runs from the buoy out to the middle lane at the same angle, so the gate direction
    // points outward.
    const float ox = t.centreX + t.radiusX * std::cos(a) - bx, oy = t.centreY + t.radiusY * std::sin(a) - by;
    const float length = std::hypot(ox, oy);
    xml += Object("Gate" + std::to_string(g), g % 2 ? "CheckpointRight" : "CheckpointLeft", "Gates", bx, by,
                  ox / length, oy / length, "<Order>" + std::to_string(g) + "</Order><Turbo>false</Turbo>");
  }
  // Heading +y at nav point 0: the Y axis points to -x.
  for (int s = 0; s < t.startPoints; ++s)
    xml += Object("Start" + std::to_string(s), "StartPoint", "Start", t.centreX + t.radiusX + float(s % 3 - 1) * 8.0f,
                  t.centreY - 14.0f - float(s / 3) * 7.0f, -1.0f, 0.0f, "");
  return xml + "</GameScene>\n";
}
