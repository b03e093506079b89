// The component tree without GL: transforms through transformable ancestors, corners, the real
// position, the hit test, tree order and the class registry.
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "platform/Exception.h"

namespace {

void ExpectNear(const TVec2& actual, const TVec2& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
}

// A rotated child under a rotated, translated parent, with a plain container between.
struct TNested {
  THeadlessFramework gui{800, 600, 800, 600};
  TTransformableGuiComponent* parent = NewGuiComponent<TTransformableGuiComponent>("parent", gui.Frame());
  TGuiComponent* box = NewGuiComponent<TGuiComponent>("box", parent);
  TTransformableGuiComponent* child = NewGuiComponent<TTransformableGuiComponent>("child", box);
  TNested() {
    parent->SetPosition({100, 50});
    parent->SetRotation(90);
    child->SetSize({20, 10});
    child->SetPivot({5, 5});
    child->SetPosition({10, 0});
    child->SetRotation(90);
  }
};

TEST(GuiTransform, NestedRotationsPassThroughPlainContainers) {
  TNested t;
  struct Case {
    TVec2 local;
    TVec2 frame;
  };
  // Parent: (x, y) -> (100 - y, 50 + x); the child turns another quarter, 180 degrees in all.
  const Case cases[] = {{{0, 0}, {105, 65}}, {{0, 10}, {105, 55}}, {{20, 10}, {85, 55}}, {{20, 0}, {85, 65}},
                        {{5, 5}, {100, 60}}};
  for (const Case& c : cases)
    ExpectNear(GuiTransformPoint(t.child->Transform(), c.local), c.frame, "local point");

  TVec2 c0, c1, c2, c3;
  t.child->GetCorners(c0, c1, c2, c3);
  ExpectNear(c0, {105, 65}, "C0");
  ExpectNear(c1, {105, 55}, "C1");
  ExpectNear(c2, {85, 55}, "C2");
  ExpectNear(c3, {85, 65}, "C3");
  ExpectNear(t.child->GetRealPosition(), {100, 60}, "real position");

  // The draw matrix spans the rectangle: x axis times the width, y axis times the height.
  const TMat4& d = t.child->DrawMatrix();
  EXPECT_NEAR(d[0][0], -20, 1e-4f);
  EXPECT_NEAR(d[1][1], -10, 1e-4f);
  EXPECT_NEAR(d[3][0], 105, 1e-4f);
  EXPECT_NEAR(d[3][1], 65, 1e-4f);

  // Moving the parent moves the grandchild behind the plain container.
  t.parent->SetLeft(200);
  ExpectNear(t.child->GetRealPosition(), {200, 60}, "after the parent moved");
}

TEST(GuiTransform, RealPositionRoundTripsThroughTheAncestor) {
  TNested t;
  t.child->SetRealPosition({120, 80});
  ExpectNear(t.child->GetRealPosition(), {120, 80}, "real position");
  // Stored in the parent's space: (x, y) -> (100 - y, 50 + x) gives x = 30, y = -20.
  EXPECT_NEAR(t.child->Left(), 30, 1e-4f);
  EXPECT_NEAR(t.child->Top(), -20, 1e-4f);
  t.child->SetRealTop(90);
  ExpectNear(t.child->GetRealPosition(), {120, 90}, "one coordinate");

  // Without a transformable ancestor the frame is the space.
  auto* top = NewGuiComponent<TTransformableGuiComponent>("top", t.gui.Frame());
  top->SetPivot({10, 10});
  top->SetRotation(30);
  top->SetRealPosition({300, 200});
  EXPECT_NEAR(top->Left(), 300, 1e-4f);
  EXPECT_NEAR(top->Top(), 200, 1e-4f);
}

TEST(GuiTransform, HitTable) {
  TNested t;
  auto* box = NewGuiComponent<TTransformableGuiComponent>("box", t.gui.Frame());
  box->SetPosition({10, 10});
  box->SetSize({100, 50});
  struct Case {
    const TTransformableGuiComponent* c;
    TVec2 p;
    bool hit;
  };
  const Case cases[] = {
      {box, {50, 30}, true},    {box, {10, 30}, false},  // on the left edge
      {box, {60, 10}, false},   {box, {110, 59}, false},  // top edge, right edge
      {box, {109.9f, 59.9f}, true}, {box, {5, 30}, false},
      // The rotated child spans x 85..105, y 55..65.
      {t.child, {95, 60}, true}, {t.child, {104, 64}, true}, {t.child, {106, 66}, false}, {t.child, {95, 54}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.c->HitTest(c.p), c.hit) << c.c->Name() << " at " << c.p.x << ", " << c.p.y;

  box->SetSize({-100, 50});
  EXPECT_FALSE(box->HitTest({-50, 30}));
  EXPECT_FALSE(box->HitTest({50, 30}));
  box->SetSize({0, 50});
  EXPECT_FALSE(box->HitTest({10, 30}));
}

TEST(GuiTree, ZOrderClampsAndFindsByName) {
  THeadlessFramework gui(100, 100, 100, 100);
  TGuiFrame* frame = gui.Frame();
  auto* a = NewGuiComponent<TGuiComponent>("a", frame);
  auto* b = NewGuiComponent<TGuiComponent>("b", frame);
  auto* c = NewGuiComponent<TGuiComponent>("c", frame);
  auto* deep = NewGuiComponent<TGuiComponent>("deep", b);
  EXPECT_EQ(c->GetZOrder(), 2);
  c->SetZOrder(-5);
  EXPECT_EQ(frame->GetChild(0), c);
  c->SetZOrder(3);
  EXPECT_EQ(frame->GetChild(2), c);
  a->SetZOrder(1);
  EXPECT_EQ(frame->GetChild(0), b);
  EXPECT_EQ(frame->GetChild(1), a);

  EXPECT_EQ(frame->FindComponent("deep"), deep);
  EXPECT_EQ(frame->FindComponent("Deep"), nullptr);  // names compare exactly
  try {
    frame->GetComponent("missing");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "TGuiComponent: missing component in  not found");
  }
  // Moving a subtree keeps it whole and updates both child lists.
  deep->SetParent(a);
  EXPECT_EQ(b->GetChildCount(), 0);
  EXPECT_EQ(a->GetChild(0), deep);
  EXPECT_THROW(a->GetChild(1), EEngineError);
  EXPECT_THROW(a->SetParent(deep), EAssertionFailed);  // a cycle would own itself

  // Detached subtrees belong to the caller and go back with Attach, transforms refreshed.
  auto* moved = NewGuiComponent<TTransformableGuiComponent>("moved", b);
  b->SetParent(a);
  TGuiPtr<TGuiComponent> detached = a->Detach();
  EXPECT_EQ(frame->FindComponent("moved"), nullptr);
  auto* anchor = NewGuiComponent<TTransformableGuiComponent>("anchor", frame);
  anchor->SetPosition({30, 40});
  EXPECT_THROW(TGuiComponent::Attach(std::move(detached), deep), EAssertionFailed);
  ASSERT_NE(detached, nullptr);  // refused: still the caller's
  EXPECT_EQ(TGuiComponent::Attach(std::move(detached), anchor), a);
  EXPECT_EQ(moved->GetRealPosition(), (TVec2{30, 40}));
}

TEST(GuiTree, RestoreImplicitVisibilitySkipsTheRoot) {
  THeadlessFramework gui(100, 100, 100, 100);
  auto* root = NewGuiComponent<TGuiComponent>("root", gui.Frame());
  auto* child = NewGuiComponent<TGuiComponent>("child", root);
  auto* grandchild = NewGuiComponent<TGuiComponent>("grandchild", child);
  root->SetVisible(false);
  child->SetVisible(false);
  grandchild->SetImplicitlyVisible(false);
  TGuiComponent::RestoreImplicitVisibility(*root);
  EXPECT_FALSE(root->Visible());
  EXPECT_TRUE(child->Visible());
  EXPECT_FALSE(grandchild->Visible());
}

TEST(GuiTree, AssignChecksTheSourceClass) {
  THeadlessFramework gui(100, 100, 100, 100);
  auto* plain = NewGuiComponent<TGuiComponent>("plain", gui.Frame());
  auto* moved = NewGuiComponent<TTransformableGuiComponent>("moved", gui.Frame());
  auto* control = NewGuiComponent<TGuiControl>("control", gui.Frame());
  struct Case {
    TGuiComponent* target;
    const TGuiComponent* source;
    const char* message;
  };
  const Case cases[] = {
      {moved, plain, "TTransformableGuiComponent.Assign: Source must be TTransformableGuiComponent"},
      {control, moved, "TGuiControl.Assign: Source must be TGuiControl"},
  };
  for (const Case& c : cases) ExpectAssignError(*c.target, *c.source, c.message);
  moved->SetPivot({5, 5});
  moved->SetRotation(45);
  moved->SetPosition({40, 30});
  moved->SetSize({7, 8});
  int clicks = 0;
  auto* other = NewGuiComponent<TGuiControl>("other", gui.Frame());
  other->OnMouseDown = [&](TGuiControl&, TMouseButton, TShiftState, int, int) { ++clicks; };
  other->OnClick = [&](TGuiControl&) { clicks += 100; };
  control->Assign(*other);
  control->DoMouseDown(TMouseButton::mbLeft, 0, 0, 0);
  EXPECT_EQ(clicks, 1);  // the published mouse event is copied, OnClick is not (and it is disabled)

  auto* copy = NewGuiComponent<TTransformableGuiComponent>("copy", gui.Frame());
  copy->Assign(*moved);
  EXPECT_EQ(copy->GetRealPosition(), moved->GetRealPosition());
  EXPECT_EQ(copy->Rotation(), 45);
  EXPECT_EQ(copy->Width(), 7);
}

TEST(GuiRegistry, NamesWithoutCaseFirstWinsAndUnregister) {
  RegisterGuiToolkitClasses();
  EXPECT_EQ(FindGuiComponentClass("tguibutton"), &TGuiButton::StaticClass());
  EXPECT_EQ(GetGuiComponentClassName(TTextSprite::StaticClass()), "TTextSprite");

  RegisterGuiComponentClass("Plain", TGuiComponent::StaticClass());
  RegisterGuiComponentClass("PLAIN", TSprite::StaticClass());
  EXPECT_EQ(FindGuiComponentClass("plain"), &TGuiComponent::StaticClass());
  UnRegisterGuiComponentClass("pLaIn");
  EXPECT_EQ(FindGuiComponentClass("Plain"), nullptr);
  try {
    UnRegisterGuiComponentClass("Plain");
    FAIL();
  } catch (const EEngineError& e) {
    EXPECT_STREQ(e.what(), "failed UnRegisterGuiComponentClass: Plain");
  }

  // The registered factory makes the class, owned by the parent.
  THeadlessFramework gui(100, 100, 100, 100);
  TGuiComponent* made = FindGuiComponentClass("TGuiEdit")->Create("edit", gui.Frame());
  EXPECT_STREQ(made->ClassName(), "TGuiEdit");
  EXPECT_EQ(gui.Frame()->GetChild(0), made);

  UnRegisterGuiToolkitClasses();
  EXPECT_EQ(FindGuiComponentClass("TGuiButton"), nullptr);
  EXPECT_THROW(UnRegisterGuiComponentClass("TGuiButton"), EEngineError);  // no registry left
  RegisterGuiToolkitClasses();
}

}  // namespace
