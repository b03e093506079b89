#pragma once
// A generated race track: the "GameScene" text of an oval course for quick races and
// measurements. Eight nav points round an ellipse, anticlockwise, looking along it (their Y
// axis points inwards, so lane 0 is the inner lane); gates spaced evenly between them, their
// buoys inside the middle lane with the gate direction pointing out, so racers pass outside;
// start points in the three lanes, in rows behind nav point 0.
#include <string>

struct TOvalTrack {
  float centreX = 0.0f, centreY = 0.0f;
  float radiusX = 70.0f, radiusY = 45.0f;
  int gates = 4;
  int startPoints = 6;
  // How far inside the middle lane the gate buoys stand.
  float buoyInset = 22.0f;
};

std::string OvalTrackGameScene(const TOvalTrack& track);
