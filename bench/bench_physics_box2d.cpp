/*
 * Plays one delivery through a Box2D world that is built afresh on each call, then writes the
 * resting positions back into the same GameState. Each step applies friction and curl as forces,
 * lets Box2D resolve the contacts and then removes stones that have left the playing area. A null
 * entry in the body array marks a stone that takes no part, and the later loops rely on that.
 */
#include "bench_physics_box2d.h"

#include <box2d/box2d.h>

#include <cmath>

#include "curling/sheet.h"
#include "motion_law.h"
#include "shot_aim.h"

using namespace physics;

namespace {

bool outside(const b2Vec2& p) {
    return !in_playing_area(p.x, p.y);
}

} // namespace

// shot_index must be 0 to 15, as it indexes the 16-entry arrays; stones after it are ignored.
void box2d_takeout(GameState* state, ShotVector shot, float spread, Rng& rng, double dt) {
    const int slot = state->shot_index;
    const int curl = curl_sign(shot.spin);
    const double sigma = sigma_for_curl(curl);
    // The same error as the library: the draw to the moved rest point.
    const StoneMotion planned = start_motion(0, RELEASE_X, RELEASE_Y, shot.x, shot.y, sigma);
    const double g1 = normal(rng), g2 = normal(rng);
    const Velocity v = draw_velocity(planned.kx + spread * g1, planned.ky + spread * g2, sigma);

    b2World world(b2Vec2(0.0f, 0.0f));
    b2Body* bodies[16] = {};
    // Stones already lying there keep curl 0, so once struck they only slow down.
    int curls[16] = {};
    b2CircleShape circle;
    circle.m_radius = float(STONE_RADIUS);
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.density = 1.0f;
    fixture.friction = 0.0f;
    fixture.restitution = float(RESTITUTION);
    // Above zero, Box2D would treat slower impacts as fully inelastic.
    fixture.restitutionThreshold = 0.0f;
    for (int i = 0; i <= slot; ++i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        if (i == slot) {
            def.position.Set(float(RELEASE_X), float(RELEASE_Y));
            def.linearVelocity.Set(float(v.x), float(v.y));
            curls[i] = curl;
        } else {
            const StonePos p = state->stones[i];
            if (!in_play(p.x, p.y)) continue;
            def.position.Set(p.x, p.y);
        }
        bodies[i] = world.CreateBody(&def);
        bodies[i]->CreateFixture(&fixture);
    }
    const float a = float(DECELERATION), fdt = float(dt);
    for (double t = 0; t < 60.0; t += dt) {
        bool moving = false;
        for (int i = 0; i <= slot; ++i) {
            b2Body* b = bodies[i];
            if (!b) continue;
            const b2Vec2 w = b->GetLinearVelocity();
            const float speed = w.Length();
            if (speed == 0) continue;
            // One more step of friction would stop or reverse this stone, so it is set to rest
            // instead of jittering around zero.
            if (speed <= a * fdt) {
                b->SetLinearVelocity(b2Vec2(0, 0));
                continue;
            }
            moving = true;
            // Friction against the motion, and the curl across it.
            const b2Vec2 u(w.x / speed, w.y / speed);
            const float m = b->GetMass(), c = float(curls[i] * CURL_RATIO);
            // Scaling by mass makes the acceleration independent of density. With u = (0, -1) the
            // force is m * a * (c, 1): braking along +y, and sideways towards +x for positive c.
            b->ApplyForceToCenter(b2Vec2(m * a * (-u.x - c * u.y), m * a * (-u.y + c * u.x)), true);
        }
        if (!moving) break;
        world.Step(fdt, 8, 3);
        for (int i = 0; i <= slot; ++i)
            if (bodies[i] && outside(bodies[i]->GetPosition())) {
                world.DestroyBody(bodies[i]);
                bodies[i] = nullptr;
            }
    }
    for (int i = 0; i <= slot; ++i) {
        // An earlier stone already outside keeps its old coordinates; the delivered stone's slot
        // is always written.
        if (i < slot && (outside(b2Vec2(state->stones[i].x, state->stones[i].y)))) continue;
        const b2Vec2 p = bodies[i] ? bodies[i]->GetPosition() : b2Vec2(0, 0);
        state->stones[i] = {p.x, p.y};
    }
    state->shot_index = slot + 1;
}
