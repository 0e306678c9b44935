#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Gradient.h"

namespace engine {
class GameObject;
class SpriteRenderer;
}  // namespace engine

namespace zorvan {

// On the runner hero: drops a footprint where a foot lands (called by the run animation) and
// tints the foot markers by the hero's charge.
class Footprint : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> _footRight;
    engine::Ref<engine::SpriteRenderer> _footRightSprite;
    engine::Ref<engine::GameObject> _footLeft;
    engine::Ref<engine::SpriteRenderer> _footLeftSprite;
    engine::Gradient _footColor;
    float _currentValue = 0.0f;

    void Anim_FootLeft();
    void Anim_FootRight();
    void Update() override;

    static void Register();
};

}  // namespace zorvan
