/*
 * Judges the page's JSON requests and writes the reply line for a shot. A throw is held against
 * the seat's SeatTurn and its numbers taken as the release vector as they stand; an aim gives a
 * point, which the physics code turns into such a vector. Both checks stop at the first fault and
 * return its message in the ShotCheck with ok false, and neither alters the turn.
 */
#include "referee/human/shot_request.h"

#include "curling/physics.h"
#include "curling/sheet.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace referee {

namespace {

using json = nlohmann::json;

// Field `key` of `body` as a finite number no larger than `bound` in size;
// false with the page's message in `error` otherwise.
bool read_number(const json& body, const char* key, double bound, double& out, std::string& error) {
    auto it = body.find(key);
    if (it == body.end() || !it->is_number()) {
        error = std::string(key) + " is not a number";
        return false;
    }
    out = it->get<double>();
    if (!std::isfinite(out)) {
        error = std::string(key) + " is not finite";
        return false;
    }
    // The bound itself still passes, and the sign is not judged here: with a bound of 10, both 10
    // and -10 are accepted.
    if (std::fabs(out) > bound) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", bound);
        error = std::string(key) + " is beyond its bound of " + text;
        return false;
    }
    return true;
}

// The integer test comes first because JSON numbers compare by value: without it 1.0 would pass as
// 1.
bool read_spin(const json& body, uint8_t& out, std::string& error) {
    auto it = body.find("spin");
    if (it == body.end() || !it->is_number_integer() || (*it != 0 && *it != 1)) {
        error = "spin is not 0 (clockwise) or 1 (counter-clockwise)";
        return false;
    }
    out = static_cast<uint8_t>(it->get<int>());
    return true;
}

ShotCheck fail(std::string error) {
    return {false, {}, std::move(error)};
}

} // namespace

ShotCheck check_shot_request(const json& body, const SeatTurn& turn) {
    if (!body.is_object()) return fail("the request is not a JSON object");
    auto side = body.find("side");
    std::string seat(1, letter(turn.seat));
    if (side == body.end() || !side->is_string() || *side != seat) {
        return fail("this seat throws the stones of " + seat + ", not of the other side");
    }
    // Tested before end and shot, so that a page that is merely early is told to wait and not that
    // its stone is the wrong one.
    if (!turn.asked) return fail("not your turn: wait for the referee to ask for your stone");
    auto end = body.find("end");
    auto shot = body.find("shot");
    if (end == body.end() || shot == body.end() || !end->is_number_integer() ||
        !shot->is_number_integer() || *end != turn.end || *shot != turn.state.shot_index) {
        // The request counts ends and shots from 0, the message from 1: shot_index 3 in end 0 is
        // told as shot 4 of end 1.
        return fail("out of turn: the stone to throw is shot " +
                    std::to_string(turn.state.shot_index + 1) + " of end " +
                    std::to_string(turn.end + 1));
    }
    ShotCheck out;
    double x = 0, y = 0;
    if (!read_number(body, "x", MAX_RELEASE_SPEED, x, out.error) ||
        !read_number(body, "y", MAX_RELEASE_SPEED, y, out.error) ||
        !read_spin(body, out.vector.spin, out.error)) {
        // ok is still false here, so a vector that is partly filled in must not be used.
        return out;
    }
    out.vector.x = static_cast<float>(x);
    out.vector.y = static_cast<float>(y);
    out.ok = true;
    return out;
}

ShotCheck check_aim_request(const json& body) {
    if (!body.is_object()) return fail("the request is not a JSON object");
    ShotCheck out;
    double x = 0, y = 0, power = 0;
    if (!read_number(body, "x", physics::SHEET_WIDTH, x, out.error) ||
        !read_number(body, "y", physics::FAR_BACK_LINE_Y, y, out.error) ||
        !read_number(body, "power", MAX_HIT_POWER, power, out.error) ||
        !read_spin(body, out.vector.spin, out.error)) {
        return out;
    }
    // read_number lets negative values through up to the bound in size, so the lower limit of 0 is
    // kept here.
    if (x < 0 || y < 0 || power < 0)
        return fail("the aim lies off the sheet or its weight is negative");
    ShotTarget target{static_cast<float>(x), static_cast<float>(y), out.vector.spin, {}};
    uint8_t spin = out.vector.spin;
    if (power > 0)
        physics::create_hit_shot(target, static_cast<float>(power), &out.vector);
    else
        physics::create_shot(target, &out.vector);
    // Put back after the call, which is handed the whole vector to write to, so that the reply has
    // the turn the page asked for.
    out.vector.spin = spin;
    out.ok = std::isfinite(out.vector.x) && std::isfinite(out.vector.y);
    if (!out.ok) out.error = "no shot reaches that point";
    return out;
}

std::string bestshot_reply(ShotVector vector) {
    // Without a precision, to_chars writes the fewest digits that read back to the same float,
    // whatever the locale: 0.1f becomes 0.1. Any finite float fits in the 64 characters.
    auto fixed = [](float v) {
        char text[64];
        auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed);
        return std::string(text, r.ptr);
    };
    return "BESTSHOT " + fixed(vector.x) + ' ' + fixed(vector.y) + ' ' + (vector.spin ? '1' : '0') +
           '\n';
}

} // namespace referee
