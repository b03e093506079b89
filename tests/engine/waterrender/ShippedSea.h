#pragma once
// The shipped venue's sea for tests that draw it through the engine: the island scene under the
// noon "Nature" file of the program folder, with its projected-grid water, drawn at one wave
// phase, so that two frames differ only by what the test changed between them.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>

#include "engine/Engine.h"
#include "engine/environment/Nature.h"
#include "engine/water/ProjGridWater.h"
#include "tests/support/ProgramFolderTest.h"
#include "tests/support/Snapshot.h"

class ShippedSeaTest : public ProgramFolderTest {
protected:
  // Builds the venue after Start(); its scene root. The water is null (and the test fails) when
  // the venue's water is not the projected grid. The wave phase of now is the one Frame draws.
  TScene* BuildShippedSea(TProjGridWater*& water) {
    TScene* root = BuildEngineScene("scenes\\island\\island_scene.xml");
    BuildNature("daytimes\\noon\\Nature.xml", true);
    water = dynamic_cast<TProjGridWater*>(Engine()->Water());
    EXPECT_NE(water, nullptr) << "the venue's water is not the projected grid";
    if (water) {
      phase_ = water->Phase;
      drift_ = water->Drift;
    }
    return root;
  }

  // One engine frame from the engine's camera at the kept wave phase; the window's picture.
  TSnapshot Frame(TProjGridWater& water) {
    water.Phase = phase_;
    water.Drift = drift_;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Engine()->Render(true);
    glFinish();
    return TSnapshot::Read(width_, height_);
  }

private:
  std::array<float, 3> phase_{};
  float drift_ = 0;
};
