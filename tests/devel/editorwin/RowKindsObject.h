/*
 * A test-only game object whose class record builds it through CreateGameObject and whose
 * published properties move its fields to and from text: Notes joined and split on newlines, Tint
 * through integer conversion, and Target shown by name, or "nil" when null, with no setter. The
 * editor window tests add it to a scene to get rows of these kinds.
 */
#pragma once
// A game object that publishes one property of each row kind no game class has: a list of
// strings, a colour, and another object (read-only, shown by name).
#include <span>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "game/scene/GameObject.h"
#include "platform/Convert.h"
#include "platform/TextLines.h"

class TRowKindsObject : public TGameObject {
public:
  using TGameObject::TGameObject;
  static const TGameObjectClass& Class() {
    static const TGameObjectClass cls = {
        "TRowKindsObject", nullptr,
        [](TGameScene& scene, const std::string& prop, const std::string& name) -> TGameObject* {
          return CreateGameObject<TRowKindsObject>(scene, prop, name);
        }};
    return cls;
  }
  const TGameObjectClass& GetClass() const override { return Class(); }
  std::span<const TPublishedProperty> PublishedProperties() const override {
    // The array is static, so the span returned below still points at live storage after the call
    // returns.
    static const TPublishedProperty properties[] = {
        {"Notes", TPropertyKind::Strings, [](const TGameObject& o) { return JoinLines(Self(o).Notes, "\n"); },
         [](TGameObject& o, const std::string& text) { Self(o).Notes = SplitLines(text); }},
        {"Tint", TPropertyKind::Color, [](const TGameObject& o) { return IntToStr(Self(o).Tint); },
         [](TGameObject& o, const std::string& text) { Self(o).Tint = StrToInt(text); }},
        {"Target", TPropertyKind::Object,
         [](const TGameObject& o) { return Self(o).Target ? Self(o).Target->GetName() : std::string("nil"); }, nullptr},
    };
    return properties;
  }

  std::vector<std::string> Notes{"first", "second"};
  TColor Tint = clRed;
  TGameObject* Target = nullptr;

private:
  // Both overloads cast without a check: each accessor above must only ever be handed a
  // TRowKindsObject.
  static TRowKindsObject& Self(TGameObject& o) { return static_cast<TRowKindsObject&>(o); }
  static const TRowKindsObject& Self(const TGameObject& o) { return static_cast<const TRowKindsObject&>(o); }
};
