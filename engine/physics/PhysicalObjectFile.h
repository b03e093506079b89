#pragma once
// The XML files of physical objects and collision shapes, and the object factory.
//
// "PhysicalObject" (".phys"): the root names the kind of body in its "Type" attribute
// ("buoyobject", "boat", "rocket", "torpedo", "balloon", "seaplane", any letter case) and holds
// the element of that kind: mass, inertia rows, buoy hulls and the kind's own values.
// "CollisionApproximation" (".coll"): surface coefficients, boxes, spheres and hardpoints.
//
// Each element has a small typed binding over TXmlNode (the handle must not outlive its
// document). A vector element has the float attributes "X", "Y" and "Z". Required values that
// are absent, and values that do not convert, raise the XML layer's EEngineError naming file,
// element and attribute, and so do physical values out of their range (TValueRange). Box
// rotations and rudder angles are degrees in the files.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/physics/BuoyObject.h"
#include "engine/physics/PowerBoat.h"
#include "engine/physics/SeaplaneObject.h"
#include "engine/physics/TorpedoObject.h"
#include "platform/Xml.h"

class TSceneNode;

// What a physical value may be. A value out of its range (a negative mass, a restitution above
// 1) would break the solver at every later step, so the load refuses it with an EEngineError
// that names the file, the element (and attribute) and the value.
enum class TValueRange { Any, AtLeastZero, AboveZero, ZeroToOne };

// Value, read from Element's Attribute (empty: the element's text), checked against Range.
float CheckXmlValue(const TXmlNode& Element, std::string_view Attribute, float Value, TValueRange Range);

// The vector held by Element (attributes X, Y, Z, all required), each component in Range.
TVec3 ReadXmlVector(const TXmlNode& Element, TValueRange Range = TValueRange::Any);

// Base of the bindings: one element and typed, range-checked reads of its children.
class TXmlElementBinding {
public:
  explicit TXmlElementBinding(TXmlNode Node) : Node(Node) {}
  const TXmlNode& GetNode() const { return Node; }

  bool HasChild(std::string_view Child) const { return !Node.Child(Child).IsNull(); }
  TVec3 RequiredVector(std::string_view Child, TValueRange Range = TValueRange::Any) const {
    return ReadXmlVector(Node.RequiredChild(Child), Range);
  }
  TVec3 OptionalVector(std::string_view Child, const TVec3& Default, TValueRange Range = TValueRange::Any) const;
  // A float child element's text.
  float RequiredValue(std::string_view Child, TValueRange Range = TValueRange::Any) const;
  float OptionalValue(std::string_view Child, float Default, TValueRange Range) const;
  // A float attribute of this element.
  float RequiredAttribute(std::string_view Attribute, TValueRange Range = TValueRange::Any) const;

protected:
  TXmlNode Node;
};

// ---- "CollisionApproximation" ------------------------------------------------------------------

class TCollisionBoxElement : public TXmlElementBinding {
public:
  using TXmlElementBinding::TXmlElementBinding;
  TVec3 Position() const { return RequiredVector("Position"); }
  TVec3 Dimensions() const { return RequiredVector("Dimensions"); }
  // Axis (x, y, z) and angle in degrees (w), from "Rotation".
  TVec4 Rotation() const;
};

class TCollisionSphereElement : public TXmlElementBinding {
public:
  using TXmlElementBinding::TXmlElementBinding;
  float Radius() const { return RequiredAttribute("Radius", TValueRange::AtLeastZero); }
  TVec3 Position() const { return RequiredVector("Position"); }
};

class TCollisionHardpointElement : public TXmlElementBinding {
public:
  using TXmlElementBinding::TXmlElementBinding;
  TVec3 Point() const { return RequiredVector("Point"); }
  TVec3 Normal() const { return RequiredVector("Normal"); }
};

class TCollisionApproximationFile : public TXmlElementBinding {
public:
  using TXmlElementBinding::TXmlElementBinding;
  float ReflectionFactor() const { return RequiredValue("ReflectionFactor", TValueRange::ZeroToOne); }
  float FrictionFactor() const { return RequiredValue("FrictionFactor", TValueRange::AtLeastZero); }
  bool GroundCollision() const { return Node.RequiredChildBool("GroundCollision"); }
  std::vector<TCollisionBoxElement> Boxes() const;
  std::vector<TCollisionSphereElement> Spheres() const;
  std::vector<TCollisionHardpointElement> Hardpoints() const;
};

// ---- "PhysicalObject" --------------------------------------------------------------------------

class TBuoyElement : public TXmlElementBinding {
public:
  using TXmlElementBinding::TXmlElementBinding;
  TBuoyDesc Desc() const;
};

// "BuoyObject", and the buoy-object children of "Boat", "Torpedo" and "SeaplaneObject".
class TBuoyObjectElement : public TXmlElementBinding {
public:
  using TXmlElementBinding::TXmlElementBinding;
  float Mass() const { return RequiredValue("Mass", TValueRange::AboveZero); }
  TMat3 InertiaTensor() const;
  std::vector<TBuoyElement> Buoys() const;
  TBuoyObjectDesc Desc() const;
};

class TRudderElement : public TXmlElementBinding {
public:
  using TXmlElementBinding::TXmlElementBinding;
  TRudderDesc Desc() const;
};

class TPropulsionElement : public TXmlElementBinding {
public:
  using TXmlElementBinding::TXmlElementBinding;
  TBoatPropulsionDesc Desc() const;
};

class TBoatElement : public TBuoyObjectElement {
public:
  using TBuoyObjectElement::TBuoyObjectElement;
  TBoatDesc BoatDesc() const;
};

class TTorpedoElement : public TBuoyObjectElement {
public:
  using TBuoyObjectElement::TBuoyObjectElement;
  TTorpedoDesc TorpedoDesc() const;
};

class TSeaplaneElement : public TBuoyObjectElement {
public:
  using TBuoyObjectElement::TBuoyObjectElement;
  TSeaplaneDesc SeaplaneDesc() const;
};

class TPhysicalObjectFile : public TXmlElementBinding {
public:
  using TXmlElementBinding::TXmlElementBinding;
  std::string Type() const { return Node.RequiredString("Type"); }
  TBuoyObjectElement BuoyObject() const { return TBuoyObjectElement(Node.RequiredChild("BuoyObject")); }
  TBoatElement Boat() const { return TBoatElement(Node.RequiredChild("Boat")); }
  TTorpedoElement Torpedo() const { return TTorpedoElement(Node.RequiredChild("Torpedo")); }
  TSeaplaneElement SeaplaneObject() const { return TSeaplaneElement(Node.RequiredChild("SeaplaneObject")); }
};

// Loads FileName (as given) into Document and binds its root "PhysicalObject" (a missing file
// raises Exception "File not found: ..."; another root raises EEngineError).
TPhysicalObjectFile LoadPhysicalObjectDocument(TXmlDocument& Document, const std::string& FileName);

// Reads a "PhysicalObject" file (FileName as given; callers resolve search paths) and creates
// the body of its "Type" on Node, which must be top-level (else EEngineError "Physical object
// may be placed only on Top-Level SceneNode", before anything is read). The body is registered
// with the solver, awake and simulated; the caller owns it (or hands it to the node).
// An unknown type raises EEngineError "Unknown physical object type: \"<lower-case type>\"".
// Any error leaves nothing behind: the values are read before the body exists, and a body
// that fails to load its values leaves the solver and is freed before the error goes on.
// Rockets and torpedoes without a "Buoy" are refused.
std::unique_ptr<TBuoyObject> CreatePhysicalObject(TSceneNode* Node, const std::string& FileName);
