#include "engine/physics/PhysicalObjectFile.h"

#include <cctype>

#include "engine/physics/Balloon.h"
#include "engine/physics/Rocket.h"
#include "engine/scene/SceneNode.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/TextCase.h"

namespace {

template <class T>
std::vector<T> BindAll(const TXmlNode& node, std::string_view name) {
  std::vector<T> out;
  for (const TXmlNode& child : node.Children(name)) out.emplace_back(child);
  return out;
}

void RequireTopLevel(const TSceneNode* Node) {
  if (!Node || (Node->GetParent() && !Node->GetParent()->IsScene()))
    throw EEngineError("Physical object may be placed only on Top-Level SceneNode");
}

void RequireBuoy(const TBuoyObjectDesc& Desc, const char* message) {
  if (Desc.Buoys.empty()) throw EEngineError(message);
}

}  // namespace

TVec3 ReadXmlVector(const TXmlNode& Element) {
  return {Element.RequiredFloat("X"), Element.RequiredFloat("Y"), Element.RequiredFloat("Z")};
}

TVec3 TXmlElementBinding::OptionalVector(std::string_view Child, const TVec3& Default) const {
  const TXmlNode e = Node.Child(Child);
  return e.IsNull() ? Default : ReadXmlVector(e);
}

// ---- "CollisionApproximation" ------------------------------------------------------------------

TVec4 TCollisionBoxElement::Rotation() const {
  const TXmlNode r = Node.RequiredChild("Rotation");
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
  d.ResistanceType = WaterResistanceTypeFromText(Node.ChildString("ResistanceType"));
  d.ResistanceFactor = OptionalVector("ResistanceFactor", d.ResistanceFactor);
  d.AirResistanceType = AirResistanceTypeFromText(Node.ChildString("AirResistanceType"));
  d.AirResistanceFactor = OptionalVector("AirResistanceFactor", d.AirResistanceFactor);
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
  for (int i = 0; i < 3; ++i) {
    const TVec3 r = ReadXmlVector(t.RequiredChild(rows[i]));
    m[i][0] = r.x;
    m[i][1] = r.y;
    m[i][2] = r.z;
  }
  return m;
}

std::vector<TBuoyElement> TBuoyObjectElement::Buoys() const { return BindAll<TBuoyElement>(Node, "Buoy"); }

TBuoyObjectDesc TBuoyObjectElement::Desc() const {
  TBuoyObjectDesc d;
  d.Mass = Mass();
  d.Inertia = InertiaTensor();
  d.HasWaterAngularDamping = HasChild("WaterAngularDamping");
  if (d.HasWaterAngularDamping) d.WaterAngularDamping = RequiredVector("WaterAngularDamping");
  for (const TBuoyElement& b : Buoys()) d.Buoys.push_back(b.Desc());
  return d;
}

TRudderDesc TRudderElement::Desc() const {
  TRudderDesc d;
  d.Area = Node.RequiredFloat("Area");
  d.MaxAngleDegrees = Node.RequiredFloat("MaxAngle");
  d.ReturnFactor = Node.RequiredChildFloat("ReturnFactor");
  d.Position = RequiredVector("Position");
  return d;
}

TBoatPropulsionDesc TPropulsionElement::Desc() const {
  TBoatPropulsionDesc d;
  d.IdlingTurns = Node.ChildFloat("IdlingTurns", d.IdlingTurns);
  d.Inertia = Node.ChildFloat("Inertia", d.Inertia);
  d.ClutchMaxTurns = Node.ChildFloat("ClutchMaxTurns", d.ClutchMaxTurns);
  d.MaxLoadTurns = Node.ChildFloat("MaxLoadTurns", d.MaxLoadTurns);
  d.MaxNitroTurns = Node.ChildFloat("MaxNitroTurns", d.MaxNitroTurns);
  d.PropRadius = Node.ChildFloat("PropRadius", d.PropRadius);
  d.PropInertia = Node.ChildFloat("PropInertia", d.PropInertia);
  if (HasChild("ThrustDirection")) d.ThrustDirection = RequiredVector("ThrustDirection");
  d.PropPosition = RequiredVector("PropPosition");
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
  d.Air = ReadXmlVector(box.RequiredChild("Air"));
  d.MinWater = ReadXmlVector(box.RequiredChild("MinWater"));
  d.MaxWater = ReadXmlVector(box.RequiredChild("MaxWater"));
  if (!box.Child("RudderUpgMinWaterY").IsNull()) d.RudderUpgMinWaterY = box.RequiredChildFloat("RudderUpgMinWaterY");
  if (!box.Child("RudderUpgMaxWaterY").IsNull()) d.RudderUpgMaxWaterY = box.RequiredChildFloat("RudderUpgMaxWaterY");
  const TXmlNode offset = box.Child("WaterResOffset");
  if (!offset.IsNull()) d.WaterResOffset = ReadXmlVector(offset);
  for (const TRudderElement& r : BindAll<TRudderElement>(Node, "Rudder")) d.Rudders.push_back(r.Desc());
  return d;
}

TTorpedoDesc TTorpedoElement::TorpedoDesc() const {
  TTorpedoDesc d;
  d.Body = Desc();
  d.StabilizerArea = Node.RequiredChildFloat("StabilizerArea");
  d.RollStabilizerArea = Node.RequiredChildFloat("RollStabilizerArea");
  return d;
}

TSeaplaneDesc TSeaplaneElement::SeaplaneDesc() const {
  TSeaplaneDesc d;
  d.Body = Desc();
  auto f = [&](const char* name) { return Node.RequiredChildFloat(name); };
  auto v = [&](const char* name) { return RequiredVector(name); };
  d.VerticalStabilizerArea = f("VerticalStabilizerArea");
  d.HorizontalStabilizerArea = f("HorizontalStabilizerArea");
  d.WingLiftCoef = f("WingLiftCoef");
  d.WingArea = f("WingArea");
  d.AileronLiftCoef = f("AileronLiftCoef");
  d.AileronArea = f("AileronArea");
  d.RudderArea = f("RudderArea");
  d.ElevatorArea = f("ElevatorArea");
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
  d.FlapsRaiseSpeedDelta = f("FlapsRaiseSpeedDelta");
  d.WaterRudderPos = v("WaterRudderPos");
  d.WaterRudderArea = f("WaterRudderArea");
  d.MaxFlapsCoef = f("MaxFlapsCoef");
  d.DragCenter = v("DragCenter");
  d.PropMaxAirSpeed = f("PropMaxAirSpeed");
  d.FlapsDragCoef = f("FlapsDragCoef");
  return d;
}

TPhysicalObjectFile LoadPhysicalObjectDocument(TXmlDocument& Document, const std::string& FileName) {
  Document.LoadFromFile(FileName);
  return TPhysicalObjectFile(Document.RequiredDocumentElement("PhysicalObject"));
}

// ---- Factory -----------------------------------------------------------------------------------

std::unique_ptr<TBuoyObject> CreatePhysicalObject(TSceneNode* Node, const std::string& FileName) {
  RequireTopLevel(Node);
  TXmlDocument doc;
  const TPhysicalObjectFile file = LoadPhysicalObjectDocument(doc, FileName);
  const std::string type = LowerCase(file.Type());

  // Every kind reads all its values first and creates the body after, so a bad file leaves
  // nothing in the solver; a body whose load fails is freed (and leaves the solver) on the way out.
  if (type == "buoyobject") {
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
  throw EEngineError(Format("Unknown physical object type: \"%s\"", type.c_str()));
}
