// The island venue's "Scene" file: terrain and sea floor, the dock, the gates, the channel
// buoys (floating bodies, so each sits on a node of its own under the root), the props, and
// empty named nodes that mark the craft's start places.
#include <string>

#include "platform/Xml.h"
#include "tools/assetgen/AssetGen.h"
#include "tools/assetgen/Island.h"
#include "tools/assetgen/XmlOut.h"

namespace {

TXmlNode AddNode(TXmlNode parent, const std::string& name, const TVec3& at, float yawDegrees) {
  TXmlNode n = parent.AddChild("Node");
  n.WriteString("Name", name);
  n.WriteString("Classification", "static");
  WriteVectorElement(n, "Translation", at);
  if (yawDegrees != 0.0f) {
    TXmlNode r = n.AddChild("Rotation");
    WriteFloatAttr(r, "AxisX", 0);
    WriteFloatAttr(r, "AxisY", 0);
    WriteFloatAttr(r, "AxisZ", 1);
    // A positive angle about +z turns the node clockwise seen from above.
    WriteFloatAttr(r, "Angle", -yawDegrees);
  }
  return n;
}

void AddObject(TXmlNode node, const std::string& file) { node.AddChild("Object").WriteString("Filename", file); }

}  // namespace

std::string IslandSceneText() {
  TXmlDocument doc;
  TXmlNode scene = doc.Create("Scene");
  TXmlNode root = scene.AddChild("Root");
  TXmlNode ground = AddNode(root, "island", {}, 0.0f);
  AddObject(ground, "models\\island\\terrain.sob");
  AddObject(AddNode(ground, "seafloor", {}, 0.0f), "models\\island\\seafloor.sob");

  TXmlNode dock = AddNode(root, "dock", {island::kDockX, 0.0f, 0.0f}, 0.0f);
  AddObject(dock, "models\\dock\\dock.sob");
  AddObject(dock, "models\\dock\\dock.coll");

  for (const island::TPlacement& g : island::Gates()) {
    TXmlNode n = AddNode(root, g.Name, g.Position, g.YawDegrees);
    AddObject(n, "models\\gate\\gate.sob");
    AddObject(n, "models\\gate\\gate.coll");
  }
  // The body first, so the shape is bound to it.
  for (const island::TPlacement& b : island::Buoys()) {
    TXmlNode n = AddNode(root, b.Name, b.Position, 0.0f);
    AddObject(n, "models\\buoy\\buoy.phys");
    AddObject(n, "models\\buoy\\buoy.coll");
    AddObject(n, "models\\buoy\\buoy.sob");
  }
  TXmlNode props = AddNode(root, "props", {}, 0.0f);
  for (const island::TPlacement& p : island::Props()) {
    const std::string model = p.Name.substr(0, p.Name.find_first_of("0123456789"));
    AddObject(AddNode(props, p.Name, p.Position, p.YawDegrees), "models\\props\\" + model + ".sob");
  }
  TXmlNode start = AddNode(root, "start", {}, 0.0f);
  for (const island::TPlacement& s : island::StartSlots()) AddNode(start, s.Name, s.Position, s.YawDegrees);

  // The chase camera rides level with the craft, below the deck: near the dock it is lifted
  // over the planks instead of passing through them. A flat box on the deck's top, a little
  // wider than the deck; any height from under the water to just over the deck is lifted.
  TXmlNode lifter = root.AddChild("CameraLifter");
  WriteFloatAttr(lifter, "MinHeight", -5.0f);
  WriteFloatAttr(lifter, "MaxHeight", kDockLifterClearance);
  WriteFloatAttr(lifter, "StartDistance", 6.0f);
  lifter.WriteString("SmoothFunc", "true");
  WriteVectorElement(lifter, "Translation",
                     {island::kDockX + island::kDockLength * 0.5f, 0.0f, island::kDockDeckZ});
  WriteVectorElement(lifter, "Size", {island::kDockLength + 2.0f, island::kDockWidth + 2.0f, 0.0f});
  return doc.SaveToString();
}

void GenerateScene(const TAssetOutput& out) { out.Write(kIslandSceneFile, IslandSceneText()); }
