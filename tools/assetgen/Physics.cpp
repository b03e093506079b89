// Collision shapes (".coll") and physical objects (".phys") of the craft, the dock, the buoy
// and the gates. The hulls are the shapes the models are built on (Hulls.h); each hull's
// volume is checked against the analytic volume of the prism it was meant to be.
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/Format.h"
#include "platform/Xml.h"
#include "tools/assetgen/AssetGen.h"
#include "tools/assetgen/Hulls.h"
#include "tools/assetgen/Island.h"
#include "tools/assetgen/XmlOut.h"

namespace {

// ---- collision shapes ----

struct TCollDoc {
  TXmlDocument Doc;
  TXmlNode Root;
  TCollDoc(float reflection, float friction) {
    Root = Doc.Create("CollisionApproximation");
    WriteNumberElement(Root, "ReflectionFactor", reflection);
    WriteNumberElement(Root, "FrictionFactor", friction);
  }
  void Box(const TVec3& centre, const TVec3& size) {
    TXmlNode b = Root.AddChild("Box");
    WriteVectorElement(b, "Position", centre);
    WriteVectorElement(b, "Dimensions", size);
    TXmlNode r = b.AddChild("Rotation");
    WriteFloatAttr(r, "X", 0);
    WriteFloatAttr(r, "Y", 0);
    WriteFloatAttr(r, "Z", 0);
    WriteFloatAttr(r, "Angle", 0);
  }
  void Sphere(const TVec3& centre, float radius) {
    TXmlNode s = Root.AddChild("Sphere");
    WriteFloatAttr(s, "Radius", radius);
    WriteVectorElement(s, "Position", centre);
  }
  void Hardpoint(const TVec3& point, const TVec3& normal) {
    TXmlNode h = Root.AddChild("Hardpoint");
    WriteVectorElement(h, "Point", point);
    WriteVectorElement(h, "Normal", normal);
  }
};

// The hull's box, and hardpoints under the keel's corners and the bow that meet the beach.
std::string CraftCollision() {
  TCollDoc c(0.2f, 0.4f);
  c.Root.WriteChildString("SoundMaterial", "craft");
  c.Root.WriteChildString("GroundCollision", "true");
  c.Box({0.1f, 0.0f, (kCraftKeelZ + kCraftDeckZ) * 0.5f}, {3.0f, 1.1f, kCraftDeckZ - kCraftKeelZ});
  for (const TVec3& p : {TVec3{1.6f, 0.0f, kCraftKeelZ}, TVec3{0.9f, -0.5f, kCraftKeelZ}, TVec3{0.9f, 0.5f, kCraftKeelZ},
                         TVec3{-1.4f, -0.5f, kCraftKeelZ}, TVec3{-1.4f, 0.5f, kCraftKeelZ}})
    c.Hardpoint(p, {0.0f, 0.0f, -1.0f});
  return c.Doc.SaveToString();
}

std::string DockCollision() {
  TCollDoc c(0.1f, 0.6f);
  c.Root.WriteChildString("SoundMaterial", "wood");
  const float half = island::kDockWidth * 0.5f, top = island::kDockDeckZ;
  // The deck reaches down to the water so a craft cannot slip under it.
  c.Box({island::kDockLength * 0.5f, 0.0f, top - 0.75f}, {island::kDockLength, island::kDockWidth, 1.5f});
  for (float x = 1.0f; x < island::kDockLength; x += 5.0f)
    for (float y : {-half + 0.2f, half - 0.2f}) c.Box({x, y, -2.25f}, {0.3f, 0.3f, 5.5f});
  return c.Doc.SaveToString();
}

std::string BuoyCollision() {
  TCollDoc c(0.3f, 0.5f);
  c.Root.WriteChildString("SoundMaterial", "plastic");
  c.Box({0.0f, 0.0f, (kBuoyBottomZ + kBuoyTopZ) * 0.5f}, {2.0f * kBuoyRadius, 2.0f * kBuoyRadius, kBuoyTopZ - kBuoyBottomZ});
  return c.Doc.SaveToString();
}

std::string GateCollision() {
  TCollDoc c(0.2f, 0.5f);
  c.Root.WriteChildString("SoundMaterial", "wood");
  for (float y : {-6.0f, 6.0f}) c.Box({0.0f, y, 2.25f}, {0.6f, 0.6f, 8.5f});
  return c.Doc.SaveToString();
}

// ---- physical objects ----

// The inertia of a solid box of that size; scale multiplies the moments about x, y and z.
void WriteInertia(TXmlNode parent, float mass, const TVec3& size, const TVec3& scale = {1.0f, 1.0f, 1.0f}) {
  TXmlNode t = parent.AddChild("InertiaTensor");
  const float k = mass / 12.0f;
  WriteVectorElement(t, "Vect0", {scale.x * k * (size.y * size.y + size.z * size.z), 0.0f, 0.0f});
  WriteVectorElement(t, "Vect1", {0.0f, scale.y * k * (size.x * size.x + size.z * size.z), 0.0f});
  WriteVectorElement(t, "Vect2", {0.0f, 0.0f, scale.z * k * (size.x * size.x + size.y * size.y)});
}

// The hull of a prism, checked: a hull that is not closed or not wound outward has another
// volume than its outline's area times its height.
std::vector<THullTri> CheckedPrismHull(const char* what, const std::vector<TVec2>& outline, float z0, float z1) {
  std::vector<THullTri> hull = PrismHull(outline, z0, z1);
  const double computed = HullVolume(hull);
  const double analytic = PolygonArea(outline) * (double(z1) - double(z0));
  if (!(std::fabs(computed - analytic) <= 1e-4 * analytic))
    throw std::runtime_error(Format("%s hull volume %.6f differs from the intended %.6f", what, computed, analytic));
  return hull;
}

void WriteBuoy(TXmlNode parent, const std::vector<THullTri>& hull) {
  TXmlNode b = parent.AddChild("Buoy");
  b.WriteChildString("ResistanceType", "complex");
  for (const THullTri& t : hull) {
    TXmlNode tri = b.AddChild("Triangle");
    WriteVectorElement(tri, "VertexA", t[0]);
    WriteVectorElement(tri, "VertexB", t[1]);
    WriteVectorElement(tri, "VertexC", t[2]);
  }
}

std::string CraftPhysics() {
  TXmlDocument doc;
  TXmlNode root = doc.Create("PhysicalObject");
  root.WriteString("Type", "boat");
  TXmlNode boat = root.AddChild("Boat");
  const float mass = kCraftMass;
  WriteNumberElement(boat, "Mass", mass);
  // The rider's weight sits high above the hull: roll and pitch are far slower to start than
  // the bare hull's box would be, so the craft rides the waves at speed instead of being
  // kicked over by them. Yaw keeps the box's moment, and the craft answers its rudder at once.
  WriteInertia(boat, mass, {3.0f, 1.1f, kCraftDeckZ - kCraftKeelZ}, {5.0f, 5.0f, 1.0f});
  // Per physics step while afloat: roll and pitch settle within a wave; yaw only gently, so a
  // turn does not die away as soon as the rudder centres.
  WriteVectorElement(boat, "WaterAngularDamping", {0.9f, 0.9f, 0.96f});
  WriteBuoy(boat, CheckedPrismHull("craft", CraftOutline(), kCraftKeelZ, kCraftDeckZ));
  TXmlNode p = boat.AddChild("Propulsion");
  WriteVectorElement(p, "PropPosition", {-1.3f, 0.0f, kCraftKeelZ});
  WriteVectorElement(p, "ThrustDirection", {1.0f, 0.0f, 0.0f});
  // A racing jet ski: about 100 km/h flat out on its race (upgraded) thrust, about 85 km/h on
  // the normal thrust a penalty leaves it. The hull rises onto the water as it gathers speed, so
  // its drag falls and it reaches that speed in a few seconds.
  WriteNumberElement(p, "MaxThrust", 23000);
  WriteNumberElement(p, "UpgradedMaxThrust", 28000);
  TXmlNode r = boat.AddChild("Rudder");
  // Large enough to hold the craft straight at speed against the waves' knocks on its bow.
  WriteFloatAttr(r, "Area", 0.08f);
  WriteFloatAttr(r, "MaxAngle", 30);
  WriteNumberElement(r, "ReturnFactor", 0.5);
  WriteVectorElement(r, "Position", {-1.3f, 0.0f, kCraftKeelZ});
  TXmlNode box = boat.AddChild("BoundingBoxResistance");
  WriteVectorElement(box, "Air", {0.3f, 0.6f, 0.6f});
  WriteVectorElement(box, "MinWater", {0.05f, 0.8f, 0.8f});
  WriteVectorElement(box, "MaxWater", {0.3f, 1.5f, 1.5f});
  return doc.SaveToString();
}

std::string BuoyPhysics() {
  TXmlDocument doc;
  TXmlNode root = doc.Create("PhysicalObject");
  root.WriteString("Type", "buoyobject");
  TXmlNode body = root.AddChild("BuoyObject");
  WriteNumberElement(body, "Mass", kBuoyMass);
  WriteInertia(body, kBuoyMass, {2.0f * kBuoyRadius, 2.0f * kBuoyRadius, kBuoyTopZ - kBuoyBottomZ});
  WriteVectorElement(body, "WaterAngularDamping", {0.95f, 0.95f, 0.95f});
  WriteBuoy(body, CheckedPrismHull("buoy", BuoyOutline(), kBuoyBottomZ, kBuoyTopZ));
  return doc.SaveToString();
}

}  // namespace

void GeneratePhysics(const TAssetOutput& out) {
  out.Write("models/craft/craft.coll", CraftCollision());
  out.Write("models/craft/craft.phys", CraftPhysics());
  out.Write("models/dock/dock.coll", DockCollision());
  out.Write("models/buoy/buoy.coll", BuoyCollision());
  out.Write("models/buoy/buoy.phys", BuoyPhysics());
  out.Write("models/gate/gate.coll", GateCollision());
}
