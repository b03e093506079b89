// The engine owns the one mesh manager for its lifetime.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Engine.h"
#include "engine/render/MeshManager.h"
#include "platform/IniFile.h"

namespace {

TEST(EngineMeshManager, CreatedWithTheEngineAndFreedWithIt) {
  ASSERT_EQ(MeshManager(), nullptr);
  {
    TEngine engine(std::make_unique<TIniFile>(""), nullptr, std::make_unique<TFixedStepClock>(0.01));
    ASSERT_NE(MeshManager(), nullptr);
    EXPECT_EQ(MeshManager()->Count(), 0);
  }
  EXPECT_EQ(MeshManager(), nullptr);
}

}  // namespace
