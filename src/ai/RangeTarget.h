#pragma once

#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class Text;

// A target on the range, on a trigger a little larger than the target's solid shape: a shell or
// a missile (a body with a ProjDestroy or a Missile) that enters it is a hit. Each hit is said
// on the HUD ("Hit! A missile struck the balloon", then the count) and told to the run's record
// (the headless summary lists it), and the projectile is taken away so that it counts once.
// Anything else (the aircraft itself) is no hit.
class RangeTarget : public Component {
public:
    std::string what = "the target";  // as the messages name it
    Handle<Text> hitText;             // none: the record only
    float showSeconds = 3.0f;         // how long a hit's line stays before the count returns
    bool destroyProjectile = true;

    int hits() const { return hits_; }

    void onStart() override;
    void onFrame() override;
    void onZoneEntered(SceneNode& other) override;

    static void Reflect(Reflection<RangeTarget>& r);

private:
    void ShowCount();

    int hits_ = 0;
    double shownUntil_ = -1.0;
};

}  // namespace aloft
