// Headless boat simulator: builds a floating body from values, steps it with the engine's solver
// at 0.0125 s on flat water or a sine wave, and prints its state as CSV on stdout.
//
//   boatsim [--body boat|cube] [--seconds 30] [--throttle 1] [--steer 0] [--amplitude 0]
//           [--wavelength 20] [--every 8] [--start-engines 1]
//
// Columns: t, x, y, z, heading (rad, from +x towards +y), pitch, roll, vx, vy, vz, speed,
// wx, wy, wz (body axes), submerged (m^3), turns, rudder.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/physics/PhysicsSolver.h"
#include "engine/physics/PowerBoat.h"
#include "engine/scene/SceneNode.h"
#include "platform/Exception.h"
#include "tools/SampleBoat.h"
#include "tools/SineWater.h"

namespace {

// The defaults are the values used when an option is absent; Every is the output stride in solver
// steps, so 8 steps of 0.0125 s give one CSV row every 0.1 s.
struct TOptions {
  std::string Body = "boat";
  double Seconds = 30.0;
  float Throttle = 1.0f;
  float Steer = 0.0f;
  float Amplitude = 0.0f;
  float Wavelength = 20.0f;
  int Every = 8;
};

// Does not return: it prints the message and the usage text to stderr and exits with status 2, so
// callers can treat any call as the end of parsing.
[[noreturn]] void Usage(const char* message) {
  std::fprintf(stderr, "boatsim: %s\n", message);
  std::fprintf(stderr,
               "usage: boatsim [--body boat|cube] [--seconds S] [--throttle -1..1] [--steer rad]\n"
               "               [--amplitude m] [--wavelength m] [--every steps]\n");
  std::exit(2);
}

// Only text that strtod consumes completely and that is finite is accepted; "1.5" passes, while
// "", "1.5x", "inf" and "nan" end in Usage.
double Number(const char* text, const char* name) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(v)) Usage((std::string("bad number for ") + name).c_str());
  return v;
}

// Every option takes a value, so arguments are consumed in pairs and a repeated option keeps its
// last value.
TOptions Parse(int argc, char** argv) {
  TOptions o;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (i + 1 >= argc) Usage((std::string("missing value after ") + a).c_str());
    const char* v = argv[++i];
    if (!std::strcmp(a, "--body")) {
      o.Body = v;
      if (o.Body != "boat" && o.Body != "cube") Usage("--body is boat or cube");
    } else if (!std::strcmp(a, "--seconds")) {
      o.Seconds = Number(v, a);
    } else if (!std::strcmp(a, "--throttle")) {
      o.Throttle = float(Number(v, a));
    } else if (!std::strcmp(a, "--steer")) {
      o.Steer = float(Number(v, a));
    } else if (!std::strcmp(a, "--amplitude")) {
      o.Amplitude = float(Number(v, a));
    } else if (!std::strcmp(a, "--wavelength")) {
      o.Wavelength = float(Number(v, a));
      // Zero and negative wavelengths are rejected here.
      if (!(o.Wavelength > 0.0f)) Usage("--wavelength must be positive");
    } else if (!std::strcmp(a, "--every")) {
      const double e = Number(v, a);
      // The range is checked on the double before truncation, so 2.7 is accepted and becomes 2.
      if (e < 1 || e > 1e6) Usage("--every is 1..1000000");
      o.Every = int(e);
    } else {
      Usage((std::string("unknown option ") + a).c_str());
    }
  }
  // Checked after the loop, so this holds wherever --seconds appears; the upper bound caps the
  // step count at 8,000,000.
  if (!(o.Seconds >= 0.0 && o.Seconds <= 1e5)) Usage("--seconds is 0..100000");
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const TOptions o = Parse(argc, argv);
  try {
    TPhysicsSolver solver;
    TScene scene("Root");
    // Registered as the current water before any body is made, and cleared only after the body is
    // destroyed.
    TSineWater water(0.0f, o.Amplitude, o.Wavelength);
    SetCurrentWater(&water);
    TSceneNode* node = scene.CreateChild<TSceneNode>(o.Body);

    std::unique_ptr<TBuoyObject> body;
    TPowerBoat* boat = nullptr;
    if (o.Body == "boat") {
      // The boat is owned through the TBuoyObject pointer, while the raw boat pointer reaches the
      // boat's own controls; it stays null for the cube, which the callback and the last two
      // columns test.
      auto b = std::make_unique<TPowerBoat>(node);
      b->LoadParams(MakeSampleBoatDesc());
      b->PlaceOnWater();
      b->StartEngines();
      boat = b.get();
      body = std::move(b);
    } else {
      // The world matrix is refreshed after moving the node so that the body is built from the
      // node at 0.5 m.
      node->SetPosition({0.0f, 0.0f, 0.5f});
      node->UpdateWorld(true);
      body = std::make_unique<TBuoyObject>(node);
      body->LoadParams(MakeBoxBodyDesc(500.0f, {1.0f, 1.0f, 1.0f}, 0.3f));
    }
    // The drivers' place: controls are set after every step, and the waves move on.
    solver.OnAfterStep = [&](double dt) {
      if (boat) {
        boat->SetThrottle(o.Throttle);
        boat->SetSteering(o.Steer);
      }
      water.Animate(dt);
    };

    std::printf("t,x,y,z,heading,pitch,roll,vx,vy,vz,speed,wx,wy,wz,submerged,turns,rudder\n");
    const double dt = 0.0125;
    // For example, 30 s gives 2400 steps; the loop runs 2401 times, so both t = 0 and t = 30 are
    // printed when they fall on the stride.
    const long steps = std::lround(o.Seconds / dt);
    for (long i = 0; i <= steps; ++i) {
      if (i % o.Every == 0) {
        const TMat4& m = node->GetLocalMatrixRef();
        const TVec3 p = m.Translation();
        const TVec3 ax = m.Row(0);
        const TVec3 ay = m.Row(1);
        // Heading comes from the body x axis in the xy plane; the z components are clamped to [-1,
        // 1] so that rounding past 1 cannot make asin return NaN.
        const float heading = std::atan2(ax.y, ax.x);
        const float pitch = std::asin(std::fmax(-1.0f, std::fmin(1.0f, ax.z)));
        const float roll = std::asin(std::fmax(-1.0f, std::fmin(1.0f, ay.z)));
        const TVec3& v = body->Velocity;
        const TVec3& w = body->AngularVelocity;
        std::printf("%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.5f,%.4f,%.4f\n",
                    double(i) * dt, p.x, p.y, p.z, heading, pitch, roll, v.x, v.y, v.z, body->Speed, w.x, w.y, w.z,
                    body->GetSubmergedVolume(), boat ? boat->GetPropulsion(0).Turns : 0.0f,
                    boat ? boat->GetRudderAngle() : 0.0f);
      }
      // The last pass only prints, so exactly steps solver steps are taken.
      if (i < steps) solver.Step(dt);
    }
    body.reset();
    SetCurrentWater(nullptr);
  } catch (const Exception& e) {
    std::fprintf(stderr, "boatsim: %s: %s\n", e.ClassName(), e.what());
    return 1;
  }
  return 0;
}
