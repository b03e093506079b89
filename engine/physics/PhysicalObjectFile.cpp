/*
 * Reads a PhysicalObject XML document into description structs and builds the body they describe.
 * Binding types wrap one XML node and read its children on demand. Every checked number passes
 * through CheckXmlValue, which reports a value outside its TValueRange on the element and
 * attribute it came from. CreatePhysicalObject checks the scene node; CreateFromFile then loads
 * the document, picks the body class from the lower-cased Type, reads the full description and
 * only then creates the body and hands it the description.
 */
#include "engine/physics/PhysicalObjectFile.h"

#include <cctype>
#include <cmath>

#include "engine/physics/Balloon.h"
#include "engine/physics/Rocket.h"
#include "engine/scene/SceneNode.h"
#include "platform/Convert.h"
#include "platform/DataError.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/TextCase.h"

namespace {

// Makes one binding per child called name, in document order, and an empty vector when there is
// none.
template <class T>
std::vector<T> BindAll(const TXmlNode& node, std::string_view name) {
  std::vector<T> out;
  for (const TXmlNode& child : node.Children(name)) out.emplace_back(child);
  return out;
}

// A null node is refused; a node without a parent passes, as does one whose parent is the scene.
void RequireTopLevel(const TSceneNode* Node) {
  if (!Node || (Node->GetParent() && !Node->GetParent()->IsScene()))
    throw EEngineError("Physical object may be placed only on Top-Level SceneNode");
}

void RequireBuoy(const TBuoyObjectDesc& Desc, const char* message) {
  if (Desc.Buoys.empty()) throw EEngineError(message);
}

// NaN fails every bounded range, since each comparison with it is false; a range with no case here
// accepts any value.
bool InRange(float Value, TValueRange Range) {
  switch (Range) {
    case TValueRange::AtLeastZero: return Value >= 0.0f;
    case TValueRange::AboveZero: return Value > 0.0f;
    case TValueRange::ZeroToOne: return Value >= 0.0f && Value <= 1.0f;
    default: return true;
  }
}

// The wording matches the InRange test for the same range and goes into the error text.
const char* RangeText(TValueRange Range) {
  switch (Range) {
    case TValueRange::AtLeastZero: return "0 or more";
    case TValueRange::AboveZero: return "greater than 0";
    case TValueRange::ZeroToOne: return "within 0..1";
    default: return "a number";
  }
}

// A damping factor multiplies a velocity every step: above 1 it would be a push.
TValueRange ResistanceRange(uint8_t Kind) {
  // Every kind other than ResistanceDamping only needs factors of 0 or more.
  return Kind == ResistanceDamping ? TValueRange::ZeroToOne : TValueRange::AtLeastZero;
}

// The inverse exists and is finite, and the tensor is positive definite (leading minors > 0).
bool IsUsableInertia(const TMat3& m) {
  // The three leading principal minors are computed in double: diag(2, 3, 4) gives 2, 6 and 24 and
  // passes. The negated test also fails on NaN entries.
  const double a = m[0][0], b = m[0][1], c = m[0][2], d = m[1][0], e = m[1][1], f = m[1][2], g = m[2][0],
               h = m[2][1], k = m[2][2];
  const double minor2 = a * e - b * d;
  const double det = a * (e * k - f * h) - b * (d * k - f * g) + c * (d * h - e * g);
  if (!(a > 0.0 && minor2 > 0.0 && det > 0.0)) return false;
  // The inverse is taken on a copy, so m stays unchanged; an inverse with any non-finite entry
  // rejects the tensor.
  TMat3 inv = m;
  Mat3Invert(inv);
  for (int r = 0; r < 3; ++r)
    for (int col = 0; col < 3; ++col)
      if (!std::isfinite(inv[r][col])) return false;
  return true;
}

}  // namespace

// Returns Value as it is so callers can check inline; the error names Attribute on Element and
// quotes both the value and the range.
float CheckXmlValue(const TXmlNode& Element, std::string_view Attribute, float Value, TValueRange Range) {
  if (!InRange(Value, Range))
    Element.RaiseError(Attribute, Format("%s must be %s", FloatToStr(Value).c_str(), RangeText(Range)));
  return Value;
}

// Braced initialisation evaluates left to right, so X, Y and Z are read and checked in that order
// and the first bad one is reported.
TVec3 ReadXmlVector(const TXmlNode& Element, TValueRange Range) {
  return {CheckXmlValue(Element, "X", Element.RequiredFloat("X"), Range),
          CheckXmlValue(Element, "Y", Element.RequiredFloat("Y"), Range),
          CheckXmlValue(Element, "Z", Element.RequiredFloat("Z"), Range)};
}

float TXmlElementBinding::RequiredValue(std::string_view Child, TValueRange Range) const {
  // The child element is fetched so that a range error points at it, with no attribute name.
  const TXmlNode e = Node.RequiredChild(Child);
  return CheckXmlValue(e, {}, Node.RequiredChildFloat(Child), Range);
}

float TXmlElementBinding::OptionalValue(std::string_view Child, float Default, TValueRange Range) const {
  // An absent child gives Default unchecked; a present one must lie in Range.
  return HasChild(Child) ? RequiredValue(Child, Range) : Default;
}

float TXmlElementBinding::RequiredAttribute(std::string_view Attribute, TValueRange Range) const {
  return CheckXmlValue(Node, Attribute, Node.RequiredFloat(Attribute), Range);
}

TVec3 TXmlElementBinding::OptionalVector(std::string_view Child, const TVec3& Default, TValueRange Range) const {
  // The same rule holds for a vector: Default when the child is missing, otherwise each component
  // is checked.
  const TXmlNode e = Node.Child(Child);
  return e.IsNull() ? Default : ReadXmlVector(e, Range);
}

// ---- "CollisionApproximation" ------------------------------------------------------------------

TVec4 TCollisionBoxElement::Rotation() const {
  const TXmlNode r = Node.RequiredChild("Rotation");
  // The axis and the angle are read as given, with no range check.
  return {r.RequiredFloat("X"), r.RequiredFloat("Y"), r.RequiredFloat("Z"), r.RequiredFloat("Angle")};
}

std::vector<TCollisionBoxElement> TCollisionApproximationFile::Boxes() const {
  return BindAll<TCollisionBoxElement>(Node, "Box");
}
std::vector<TCollisionSphereElement> TCollisionApproximationFile::Spheres() const {
  return BindAll<TCollisionSphereElement>(Node, "Sphere");
}
std::vector<TCollisionHardpointElement> TCollisionApproximationFile::Hardpoints() const {
  return BindAll<TCollisionHardpointElement>(Node, "Hardpoint");
}

// ---- "PhysicalObject" --------------------------------------------------------------------------

TBuoyDesc TBuoyElement::Desc() const {
  TBuoyDesc d;
  // The type is read before the factor because the factor's allowed range depends on it; a missing
  // factor keeps the struct's default.
  d.ResistanceType = WaterResistanceTypeFromText(Node.ChildString("ResistanceType"));
  d.ResistanceFactor = OptionalVector("ResistanceFactor", d.ResistanceFactor, ResistanceRange(d.ResistanceType));
  d.AirResistanceType = AirResistanceTypeFromText(Node.ChildString("AirResistanceType"));
  d.AirResistanceFactor =
      OptionalVector("AirResistanceFactor", d.AirResistanceFactor, ResistanceRange(d.AirResistanceType));
  // Every Triangle needs all three vertices. MakeHullTriangle derives normal, area and centroid
  // from the corners in file order, so the file's winding decides the normal.
  for (const TXmlNode& t : Node.Children("Triangle"))
    d.Triangles.push_back(MakeHullTriangle(ReadXmlVector(t.RequiredChild("VertexA")),
                                           ReadXmlVector(t.RequiredChild("VertexB")),
                                           ReadXmlVector(t.RequiredChild("VertexC"))));
  return d;
}

TMat3 TBuoyObjectElement::InertiaTensor() const {
  const TXmlNode t = Node.RequiredChild("InertiaTensor");
  TMat3 m;
  const char* rows[3] = {"Vect0", "Vect1", "Vect2"};
  const char* diagonal[3] = {"X", "Y", "Z"};
  for (int i = 0; i < 3; ++i) {
    const TXmlNode row = t.RequiredChild(rows[i]);
    const TVec3 r = ReadXmlVector(row);
    // Row i has its i-th component checked above zero under that axis name: row Vect1 checks its
    // Y.
    CheckXmlValue(row, diagonal[i], r[i], TValueRange::AboveZero);
    m[i][0] = r.x;
    m[i][1] = r.y;
    m[i][2] = r.z;
  }
  // Positive diagonals are not enough: the tensor as a whole must also pass IsUsableInertia.
  if (!IsUsableInertia(m)) t.RaiseError({}, "the tensor is not positive definite");
  return m;
}

std::vector<TBuoyElement> TBuoyObjectElement::Buoys() const { return BindAll<TBuoyElement>(Node, "Buoy"); }

TBuoyObjectDesc TBuoyObjectElement::Desc() const {
  TBuoyObjectDesc d;
  d.Mass = Mass();
  d.Inertia = InertiaTensor();
  d.HasWaterAngularDamping = HasChild("WaterAngularDamping");
  // The damping vector is read only when present, and HasWaterAngularDamping records whether it
  // was.
  if (d.HasWaterAngularDamping) d.WaterAngularDamping = RequiredVector("WaterAngularDamping", TValueRange::ZeroToOne);
  // Buoys keep document order; having no buoy at all is allowed here and is checked per type by
  // the factory.
  for (const TBuoyElement& b : Buoys()) d.Buoys.push_back(b.Desc());
  return d;
}

TRudderDesc TRudderElement::Desc() const {
  TRudderDesc d;
  // Area and MaxAngle are attributes of the Rudder element, while ReturnFactor is a child element.
  d.Area = RequiredAttribute("Area", TValueRange::AtLeastZero);
  d.MaxAngleDegrees = RequiredAttribute("MaxAngle", TValueRange::AtLeastZero);
  d.ReturnFactor = RequiredValue("ReturnFactor", TValueRange::AtLeastZero);
  d.Position = RequiredVector("Position");
  return d;
}

TBoatPropulsionDesc TPropulsionElement::Desc() const {
  TBoatPropulsionDesc d;
  // The turns model divides by these.
  d.IdlingTurns = OptionalValue("IdlingTurns", d.IdlingTurns, TValueRange::ZeroToOne);
  d.Inertia = OptionalValue("Inertia", d.Inertia, TValueRange::AboveZero);
  d.ClutchMaxTurns = OptionalValue("ClutchMaxTurns", d.ClutchMaxTurns, TValueRange::AboveZero);
  d.MaxLoadTurns = OptionalValue("MaxLoadTurns", d.MaxLoadTurns, TValueRange::AboveZero);
  d.MaxNitroTurns = OptionalValue("MaxNitroTurns", d.MaxNitroTurns, TValueRange::AboveZero);
  d.PropRadius = OptionalValue("PropRadius", d.PropRadius, TValueRange::AboveZero);
  d.PropInertia = OptionalValue("PropInertia", d.PropInertia, TValueRange::AtLeastZero);
  // ThrustDirection keeps its default when absent and is read without a range check, as are the
  // positions.
  if (HasChild("ThrustDirection")) d.ThrustDirection = RequiredVector("ThrustDirection");
  d.PropPosition = RequiredVector("PropPosition");
  // MaxThrust is required and unchecked; each upgraded value replaces its default only when
  // present.
  d.MaxThrust = Node.RequiredChildFloat("MaxThrust");
  if (HasChild("UpgradedMaxThrust")) d.UpgradedMaxThrust = Node.RequiredChildFloat("UpgradedMaxThrust");
  d.ThrustRudderTransform = Node.ChildFloat("ThrustRudderTransform", d.ThrustRudderTransform);
  if (HasChild("UpgradedThrustRudderTransform"))
    d.UpgradedThrustRudderTransform = Node.RequiredChildFloat("UpgradedThrustRudderTransform");
  return d;
}

TBoatDesc TBoatElement::BoatDesc() const {
  TBoatDesc d;
  d.Body = Desc();
  for (const TPropulsionElement& p : BindAll<TPropulsionElement>(Node, "Propulsion")) d.Propulsions.push_back(p.Desc());
  const TXmlNode box = Node.RequiredChild("BoundingBoxResistance");
  // Resistance coefficients: below 0 the water would push the boat on.
  const TXmlElementBinding resistance(box);
  // A second binding over the box gives the same typed readers for its children.
  d.Air = resistance.RequiredVector("Air", TValueRange::AtLeastZero);
  d.MinWater = resistance.RequiredVector("MinWater", TValueRange::AtLeastZero);
  d.MaxWater = resistance.RequiredVector("MaxWater", TValueRange::AtLeastZero);
  if (resistance.HasChild("RudderUpgMinWaterY"))
    d.RudderUpgMinWaterY = resistance.RequiredValue("RudderUpgMinWaterY", TValueRange::AtLeastZero);
  if (resistance.HasChild("RudderUpgMaxWaterY"))
    d.RudderUpgMaxWaterY = resistance.RequiredValue("RudderUpgMaxWaterY", TValueRange::AtLeastZero);
  // WaterResOffset is optional, and its components may be any number.
  const TXmlNode offset = box.Child("WaterResOffset");
  if (!offset.IsNull()) d.WaterResOffset = ReadXmlVector(offset);
  for (const TRudderElement& r : BindAll<TRudderElement>(Node, "Rudder")) d.Rudders.push_back(r.Desc());
  return d;
}

TTorpedoDesc TTorpedoElement::TorpedoDesc() const {
  TTorpedoDesc d;
  d.Body = Desc();
  // Both stabiliser areas are required children and may be 0.
  d.StabilizerArea = RequiredValue("StabilizerArea", TValueRange::AtLeastZero);
  d.RollStabilizerArea = RequiredValue("RollStabilizerArea", TValueRange::AtLeastZero);
  return d;
}

TSeaplaneDesc TSeaplaneElement::SeaplaneDesc() const {
  TSeaplaneDesc d;
  d.Body = Desc();
  // f reads without a range argument, area requires 0 or more, and v reads a vector; each named
  // child is required.
  auto f = [&](const char* name) { return RequiredValue(name); };
  auto area = [&](const char* name) { return RequiredValue(name, TValueRange::AtLeastZero); };
  auto v = [&](const char* name) { return RequiredVector(name); };
  d.VerticalStabilizerArea = area("VerticalStabilizerArea");
  d.HorizontalStabilizerArea = area("HorizontalStabilizerArea");
  d.WingLiftCoef = f("WingLiftCoef");
  d.WingArea = area("WingArea");
  d.AileronLiftCoef = f("AileronLiftCoef");
  d.AileronArea = area("AileronArea");
  d.RudderArea = area("RudderArea");
  d.ElevatorArea = area("ElevatorArea");
  d.VerticalStabilizerAirCenter = v("VerticalStabilizerAirCenter");
  d.HorizontalStabilizerAirCenter = v("HorizontalStabilizerAirCenter");
  d.ElevatorCenter = v("ElevatorCenter");
  d.RudderCenter = v("RudderCenter");
  d.LeftAileronCenter = v("LeftAileronCenter");
  d.RightAileronCenter = v("RightAileronCenter");
  d.RightWingCenter = v("RightWingCenter");
  d.LeftWingCenter = v("LeftWingCenter");
  d.HorizontalStabilizerNormal = v("HorizontalStabilizerNormal");
  d.LeftWingNormal = v("LeftWingNormal");
  d.RightWingNormal = v("RightWingNormal");
  d.AileronAxis = v("AileronAxis");
  d.Drag = v("Drag");
  d.PropPos = v("PropPos");
  d.PropThrust = v("PropThrust");
  d.FlapsStartRaiseSpeed = f("FlapsStartRaiseSpeed");
  d.FlapsRaiseSpeedDelta = RequiredValue("FlapsRaiseSpeedDelta", TValueRange::AboveZero);  // a divisor
  d.WaterRudderPos = v("WaterRudderPos");
  d.WaterRudderArea = area("WaterRudderArea");
  d.MaxFlapsCoef = f("MaxFlapsCoef");
  d.DragCenter = v("DragCenter");
  d.PropMaxAirSpeed = f("PropMaxAirSpeed");
  d.FlapsDragCoef = f("FlapsDragCoef");
  return d;
}

// Loads FileName into the caller's Document and binds its root, which must be a PhysicalObject
// element.
TPhysicalObjectFile LoadPhysicalObjectDocument(TXmlDocument& Document, const std::string& FileName) {
  Document.LoadFromFile(FileName);
  return TPhysicalObjectFile(Document.RequiredDocumentElement("PhysicalObject"));
}

// ---- Factory -----------------------------------------------------------------------------------

namespace {

std::unique_ptr<TBuoyObject> CreateFromFile(TSceneNode* Node, const std::string& FileName) {
  TXmlDocument doc;
  const TPhysicalObjectFile file = LoadPhysicalObjectDocument(doc, FileName);
  // Lower-cased, so "Boat" and "BOAT" both match.
  const std::string type = LowerCase(file.Type());

  // Every kind reads all its values first and creates the body after, so a bad file leaves
  // nothing in the solver; a body whose load fails is freed (and leaves the solver) on the way out.
  if (type == "buoyobject") {
    // A buoy object, a rocket and a balloon share the BuoyObject description; only the rocket and
    // the torpedo demand a buoy.
    const TBuoyObjectDesc d = file.BuoyObject().Desc();
    auto body = std::make_unique<TBuoyObject>(Node);
    body->LoadParams(d);
    return body;
  }
  if (type == "boat") {
    const TBoatDesc d = file.Boat().BoatDesc();
    auto body = std::make_unique<TPowerBoat>(Node);
    body->LoadParams(d);
    return body;
  }
  if (type == "rocket") {
    const TBuoyObjectDesc d = file.BuoyObject().Desc();
    // The buoy check runs before make_unique, so a rocket without buoys is never created.
    RequireBuoy(d, "TRocket.LoadParams: a rocket needs at least one buoy");
    auto body = std::make_unique<TRocket>(Node);
    body->LoadParams(d);
    return body;
  }
  if (type == "torpedo") {
    const TTorpedoDesc d = file.Torpedo().TorpedoDesc();
    RequireBuoy(d.Body, "TTorpedo.LoadParams: a torpedo needs at least one buoy");
    auto body = std::make_unique<TTorpedoObject>(Node);
    body->LoadParams(d);
    return body;
  }
  if (type == "balloon") {
    const TBuoyObjectDesc d = file.BuoyObject().Desc();
    auto body = std::make_unique<TBalloon>(Node);
    body->LoadParams(d);
    return body;
  }
  if (type == "seaplane") {
    const TSeaplaneDesc d = file.SeaplaneObject().SeaplaneDesc();
    auto body = std::make_unique<TSeaplaneObject>(Node);
    body->LoadParams(d);
    return body;
  }
  // Any other type, the empty one included, ends here; the type text is escaped before it goes
  // into the message.
  throw EEngineError(Format("Unknown physical object type: \"%s\"", EscapedText(type).c_str()));
}

}  // namespace

std::unique_ptr<TBuoyObject> CreatePhysicalObject(TSceneNode* Node, const std::string& FileName) {
  // The scene node is checked before the file is opened.
  RequireTopLevel(Node);
  // A buoy count or a type the body refuses is the file's fault as much as a bad value.
  return NamingFile(FileName, [&] { return CreateFromFile(Node, FileName); });
}
