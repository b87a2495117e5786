/*
 * Builds a fixed library of models out of boxes, spheres, capsules, cylinders and cones. Each
 * maker function fills a B with parts and calls done(), which measures the bounds; library() runs
 * the makers once, on first use, and keeps the results by name for findModel and modelNames.
 * Makers work with y up and the front towards +z, and things that stand on the ground have their
 * base at or near y = 0. partRestMatrix turns a part's position, rotation and size into a matrix,
 * and done() uses it too, so bounds and placement follow the same rule.
 */
#include "platform/render/models.hpp"

#include "platform/render/mesh.hpp"

#include <algorithm>
#include <cctype>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <optional>

namespace ape {

namespace {

using S = MeshShape;
using R = PartRole;

// Reads 0xRRGGBB and returns channels in 0..1 with full alpha: 0xe0ac7e becomes 224/255, 172/255
// and 126/255, about 0.88, 0.67 and 0.49. Bits above the lowest 24 are ignored.
Colour hex(unsigned rgb) {
    return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, 1};
}

// Collects the parts of one model. The name given here becomes the lookup key in library(), so it
// must be lower case and unlike the others, whatever the maker function is called.
struct B {
    Model m;
    B(std::string name, bool character = false, float hip = 0) {
        // The defaults suit objects; only person() and ape() set the character flag and a hip
        // height.
        m.name = std::move(name);
        m.character = character;
        m.hipHeight = hip;
    }
    // pivot defaults to the part's centre.
    B& add(std::string name, R role, S shape, Vec3 pos, Vec3 size, Colour c, Vec3 rot = Vec3(0.0f),
           std::optional<Vec3> pivot = std::nullopt) {
        // The braces follow the field order of ModelPart, where the rotation comes before the
        // colour, while add() takes the colour first because a rotation is seldom given. Parts
        // that must turn together, such as an arm and its hand, pass the same pivot instead of
        // relying on the default.
        m.parts.push_back({std::move(name), role, shape, pos, size, rot, c, pivot.value_or(pos)});
        return *this;
    }
    Model done() {
        // The first corner replaces the bounds outright. Growing them from zero would always take
        // in the origin, even for a model that lies away from it.
        bool first = true;
        for (auto& p : m.parts) {
            Mat4 mat = partRestMatrix(p);
            Vec3 h = unitSize(p.shape) * 0.5f;
            if (p.shape == S::Plane) h.y = 0;
            // Bits 0, 1 and 2 of i choose the sign on x, y and z, so i = 5 is the corner (+x, -y,
            // +z). Corners of the part's box are used for round shapes as well, so the bounds may
            // be roomier than the shape but do not cut into it.
            for (int i = 0; i < 8; ++i) {
                Vec3 c{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
                Vec3 w = Vec3(mat * Vec4(c, 1));
                m.boundsMin = first ? w : glm::min(m.boundsMin, w);
                m.boundsMax = first ? w : glm::max(m.boundsMax, w);
                first = false;
            }
        }
        // The parts are moved out, so the builder is spent after this call.
        return std::move(m);
    }
};

// ---- People

struct Outfit {
    // A maker sets only what differs, and these values stand for the rest. An optional colour left
    // unset means that the part is not added at all, except that leaving out the cap brings in the
    // hair.
    Colour skin = hex(0xe0ac7e);
    Colour shirt = hex(0x3a6ea5);
    Colour trousers = hex(0x2f3440);
    Colour shoes = hex(0x222222);
    Colour hair = hex(0x3b2a1a);
    std::optional<Colour> cap;   // a peaked cap (guards, police)
    std::optional<Colour> badge; // on the chest
    std::optional<Colour> tie;
    std::optional<Colour> belt;
};

Model person(std::string name, const Outfit& o) {
    // The hip height matches the y of the leg pivots below, so a change to one needs the same
    // change to the other.
    B b(std::move(name), true, 0.9f);
    // One pass per side, with the left at negative x. Multiplying x by side mirrors the limbs, so
    // both sides keep the same measurements.
    for (int side = -1; side <= 1; side += 2) {
        R leg = side < 0 ? R::LeftLeg : R::RightLeg;
        R arm = side < 0 ? R::LeftArm : R::RightArm;
        std::string s = side < 0 ? "Left" : "Right";
        float x = 0.12f * side;
        // The leg spans y 0.09 to 0.91, from just inside the shoe to the underside of the torso,
        // and turns about the hip at 0.9.
        b.add(s + "Leg", leg, S::Box, {x, 0.5f, 0}, {0.19f, 0.82f, 0.22f}, o.trousers, {}, Vec3(x, 0.9f, 0));
        // The pivot is the hip, not the ankle, so the shoe swings with the leg as one piece.
        b.add(s + "Shoe", leg, S::Box, {x, 0.05f, 0.04f}, {0.2f, 0.1f, 0.3f}, o.shoes, {}, Vec3(x, 0.9f, 0));
        float ax = 0.33f * side;
        // The arm's inner face is at 0.33 - 0.07 = 0.26 and the torso ends at 0.25, which leaves a
        // gap of 0.01 so that the two do not touch. The hand below uses the same shoulder pivot at
        // 1.5.
        b.add(s + "Arm", arm, S::Box, {ax, 1.22f, 0}, {0.14f, 0.58f, 0.16f}, o.shirt, {}, Vec3(ax, 1.5f, 0));
        b.add(s + "Hand", arm, S::Sphere, {ax, 0.88f, 0}, {0.13f, 0.14f, 0.13f}, o.skin, {},
              Vec3(ax, 1.5f, 0));
    }
    b.add("Torso", R::Body, S::Box, {0, 1.22f, 0}, {0.5f, 0.62f, 0.28f}, o.shirt);
    // Slightly wider and deeper than the torso, 0.52 by 0.3 against 0.5 by 0.28, so the belt
    // stands out by 0.01 all round instead of sharing a face with it.
    if (o.belt) b.add("Belt", R::Body, S::Box, {0, 0.93f, 0}, {0.52f, 0.07f, 0.3f}, *o.belt);
    // The torso's front is at z 0.14. A badge or tie centred at 0.145 and 0.02 thick sits partly
    // inside it and stands out by 0.015.
    if (o.badge) b.add("Badge", R::Body, S::Box, {-0.13f, 1.38f, 0.145f}, {0.08f, 0.09f, 0.02f}, *o.badge);
    if (o.tie) b.add("Tie", R::Body, S::Box, {0, 1.28f, 0.145f}, {0.07f, 0.36f, 0.02f}, *o.tie);
    // The neck and everything above it pivot about (0, 1.55, 0), the base of the neck. A new part
    // of the head needs the same pivot, or it will drift off when the head turns.
    b.add("Neck", R::Head, S::Cylinder, {0, 1.57f, 0}, {0.12f, 0.1f, 0.12f}, o.skin, {}, Vec3(0, 1.55f, 0));
    b.add("Head", R::Head, S::Sphere, {0, 1.72f, 0}, {0.28f, 0.3f, 0.28f}, o.skin, {}, Vec3(0, 1.55f, 0));
    b.add("LeftEye", R::Head, S::Box, {-0.06f, 1.75f, 0.135f}, {0.04f, 0.04f, 0.02f}, hex(0x1a1a1a), {},
          Vec3(0, 1.55f, 0));
    b.add("RightEye", R::Head, S::Box, {0.06f, 1.75f, 0.135f}, {0.04f, 0.04f, 0.02f}, hex(0x1a1a1a), {},
          Vec3(0, 1.55f, 0));
    // The cap takes the place of the hair. Its peak reaches z 0.22 while the cap's own radius is
    // 0.15, so 0.07 shows beyond the front.
    if (o.cap) {
        b.add("Cap", R::Head, S::Cylinder, {0, 1.86f, 0}, {0.3f, 0.08f, 0.3f}, *o.cap, {}, Vec3(0, 1.55f, 0));
        b.add("Peak", R::Head, S::Box, {0, 1.83f, 0.16f}, {0.22f, 0.025f, 0.12f}, *o.cap, {},
              Vec3(0, 1.55f, 0));
    } else {
        b.add("Hair", R::Head, S::Sphere, {0, 1.8f, -0.02f}, {0.29f, 0.16f, 0.28f}, o.hair, {},
              Vec3(0, 1.55f, 0));
    }
    return b.done();
}

// ---- Apes

Model ape(std::string name, Colour fur, Colour face, float scale = 1) {
    // The scale is applied to every length as the model is built, so done() measures the final
    // size. With a scale of 0.6 the hip height is 0.33 and the head's centre is at 1.47 * 0.6 =
    // 0.88. Rotations are angles and stay as they are.
    B b(std::move(name), true, 0.55f * scale);
    auto v = [&](float x, float y, float z) { return Vec3(x, y, z) * scale; };
    for (int side = -1; side <= 1; side += 2) {
        R leg = side < 0 ? R::LeftLeg : R::RightLeg;
        R arm = side < 0 ? R::LeftArm : R::RightArm;
        std::string s = side < 0 ? "Left" : "Right";
        float x = 0.16f * side;
        // The capsule's top is at 0.33 + 0.25 = 0.58, exactly the pivot, so the leg swings from
        // its upper end. The foot shares that pivot.
        b.add(s + "Leg", leg, S::Capsule, v(x, 0.33f, 0), v(0.22f, 0.5f, 0.24f), fur, {}, v(x, 0.58f, 0));
        b.add(s + "Foot", leg, S::Box, v(x, 0.05f, 0.07f), v(0.2f, 0.1f, 0.32f), face, {}, v(x, 0.58f, 0));
        float ax = 0.43f * side;
        // The tilt changes sign with the side so that the arms mirror each other. The pivot lies a
        // little inward of the arm's centre, at 0.93 of ax, and the hand repeats it so that both
        // swing from one shoulder.
        b.add(s + "Arm", arm, S::Capsule, v(ax, 0.92f, 0.04f), v(0.19f, 0.76f, 0.19f), fur,
              Vec3(0, 0, -6.0f * side), v(ax * 0.93f, 1.24f, 0.02f));
        b.add(s + "Hand", arm, S::Sphere, v(ax * 1.06f, 0.53f, 0.06f), v(0.2f, 0.17f, 0.22f), face, {},
              v(ax * 0.93f, 1.24f, 0.02f));
    }
    b.add("Body", R::Body, S::Sphere, v(0, 0.95f, 0), v(0.72f, 0.82f, 0.56f), fur);
    // The belly reaches z 0.30 and the body 0.28, so only a shallow patch of the lighter colour
    // shows through the front.
    b.add("Belly", R::Body, S::Sphere, v(0, 0.88f, 0.16f), v(0.46f, 0.54f, 0.28f), face);
    b.add("Shoulders", R::Body, S::Sphere, v(0, 1.18f, -0.02f), v(0.84f, 0.34f, 0.5f), fur);
    // All head parts turn about this one point.
    Vec3 neck = v(0, 1.3f, 0.02f);
    // The features are layered forwards so that each shows through the one behind: the head ends
    // at z 0.26, the face at 0.27, the muzzle at 0.32 and the nose at 0.33. Making one deeper can
    // bury the next.
    b.add("Head", R::Head, S::Sphere, v(0, 1.47f, 0.06f), v(0.42f, 0.4f, 0.4f), fur, {}, neck);
    b.add("Brow", R::Head, S::Box, v(0, 1.53f, 0.22f), v(0.32f, 0.06f, 0.08f), fur, {}, neck);
    b.add("Face", R::Head, S::Sphere, v(0, 1.45f, 0.2f), v(0.3f, 0.24f, 0.14f), face, {}, neck);
    b.add("Muzzle", R::Head, S::Sphere, v(0, 1.39f, 0.25f), v(0.24f, 0.15f, 0.14f), face, {}, neck);
    b.add("Nose", R::Head, S::Box, v(0, 1.42f, 0.32f), v(0.08f, 0.03f, 0.02f), hex(0x2a1c14), {}, neck);
    b.add("LeftEye", R::Head, S::Sphere, v(-0.07f, 1.5f, 0.265f), v(0.055f, 0.055f, 0.03f), hex(0x111111), {},
          neck);
    b.add("RightEye", R::Head, S::Sphere, v(0.07f, 1.5f, 0.265f), v(0.055f, 0.055f, 0.03f), hex(0x111111), {},
          neck);
    b.add("LeftEar", R::Head, S::Sphere, v(-0.22f, 1.48f, 0.04f), v(0.09f, 0.12f, 0.06f), face, {}, neck);
    b.add("RightEar", R::Head, S::Sphere, v(0.22f, 1.48f, 0.04f), v(0.09f, 0.12f, 0.06f), face, {}, neck);
    return b.done();
}

// ---- Vehicles

Model car(std::string name, Colour paint, bool police) {
    B b(std::move(name));
    Colour glass = hex(0x1f2a36), tyre = hex(0x1a1a1a), hub = hex(0xb8b8b8);
    // The body spans y 0.32 to 0.92 and the cabin starts at 0.91. The small overlap closes the
    // seam between them.
    b.add("Chassis", R::Static, S::Box, {0, 0.62f, 0}, {1.8f, 0.6f, 4.1f}, paint);
    b.add("Bumper", R::Static, S::Box, {0, 0.42f, 2.05f}, {1.84f, 0.2f, 0.12f}, hex(0x333333));
    b.add("RearBumper", R::Static, S::Box, {0, 0.42f, -2.05f}, {1.84f, 0.2f, 0.12f}, hex(0x333333));
    b.add("Cabin", R::Static, S::Box, {0, 1.17f, -0.25f}, {1.62f, 0.52f, 2.1f},
          police ? hex(0xf2f2f2) : paint);
    // Glass is a thin slab set half into the cabin wall: the cabin's front is at z 0.80 and the
    // slab runs from 0.79 to 0.83. The rear and side windows follow the same pattern.
    b.add("Windscreen", R::Static, S::Box, {0, 1.17f, 0.81f}, {1.5f, 0.42f, 0.04f}, glass);
    b.add("RearWindow", R::Static, S::Box, {0, 1.17f, -1.31f}, {1.5f, 0.42f, 0.04f}, glass);
    b.add("LeftWindows", R::Static, S::Box, {-0.815f, 1.19f, -0.25f}, {0.04f, 0.36f, 1.8f}, glass);
    b.add("RightWindows", R::Static, S::Box, {0.815f, 1.19f, -0.25f}, {0.04f, 0.36f, 1.8f}, glass);
    // Both lamps of a pair get the same name, as do the four wheels, so one PartColour entry can
    // name them together. Model::part returns only the first of such a group, here the one at
    // negative x.
    for (int side = -1; side <= 1; side += 2) {
        b.add("Headlight", R::Static, S::Box, {0.62f * side, 0.7f, 2.06f}, {0.32f, 0.14f, 0.04f},
              hex(0xfff3b0));
        b.add("TailLight", R::Static, S::Box, {0.62f * side, 0.7f, -2.06f}, {0.32f, 0.12f, 0.04f},
              hex(0xc0182a));
        for (int end = -1; end <= 1; end += 2) {
            // The height equals the tyre's radius, 0.72 / 2 = 0.36, so the wheel rests on the
            // ground.
            Vec3 at{0.86f * side, 0.36f, 1.3f * end};
            // A cylinder's axis is y, so a quarter turn about z lays the axle along x. The size is
            // given before that turn: 0.28 is the tyre's width.
            b.add("Wheel", R::Wheel, S::Cylinder, at, {0.72f, 0.28f, 0.72f}, tyre, {0, 0, 90});
            // As wide as the tyre but moved 0.03 outwards, so the hub shows on the outer side
            // only. Its pivot is the wheel's centre, which keeps both on the same axle.
            b.add("Hub", R::Wheel, S::Cylinder, at + Vec3(0.03f * side, 0, 0), {0.36f, 0.28f, 0.36f}, hub,
                  {0, 0, 90}, at);
        }
    }
    if (police) {
        // One box passes through the whole body and stands out by 0.01 on each side, which makes
        // both door panels with a single part.
        b.add("Door", R::Static, S::Box, {0, 0.7f, 0}, {1.82f, 0.26f, 1.6f}, hex(0xf2f2f2));
        b.add("LightBar", R::Static, S::Box, {0, 1.48f, -0.2f}, {1.1f, 0.1f, 0.26f}, hex(0x202020));
        // The two lamps have names of their own, so each can be given its colour separately. They
        // are sunk 0.02 into the light bar, whose top is at 1.53.
        b.add("RedLight", R::Static, S::Box, {-0.3f, 1.56f, -0.2f}, {0.4f, 0.1f, 0.22f}, hex(0xe0202a));
        b.add("BlueLight", R::Static, S::Box, {0.3f, 1.56f, -0.2f}, {0.4f, 0.1f, 0.22f}, hex(0x2050e0));
    }
    return b.done();
}

// The poachers' lorry of the story: the city's truck with an open bed and rails instead of its cargo
// box, so the cage it carries shows.
Model poachersTruck() {
    B b("poachers_truck");
    Colour paint = hex(0x6b7a3a), dark = hex(0x2f3526), glass = hex(0x1f2a36), tyre = hex(0x1a1a1a),
           hub = hex(0x9a9a9a), boards = hex(0x7a6244);
    b.add("Chassis", R::Static, S::Box, {0, 0.75f, 0}, {2.2f, 0.35f, 6.4f}, dark);
    b.add("Cab", R::Static, S::Box, {0, 1.75f, 2.25f}, {2.3f, 1.7f, 1.8f}, paint);
    b.add("Bonnet", R::Static, S::Box, {0, 1.25f, 3.35f}, {2.2f, 0.7f, 0.6f}, paint);
    b.add("Grille", R::Static, S::Box, {0, 1.2f, 3.66f}, {1.4f, 0.45f, 0.04f}, hex(0x252525));
    b.add("Windscreen", R::Static, S::Box, {0, 2.15f, 3.16f}, {2.0f, 0.7f, 0.04f}, glass);
    b.add("LeftWindow", R::Static, S::Box, {-1.16f, 2.15f, 2.25f}, {0.04f, 0.6f, 1.1f}, glass);
    b.add("RightWindow", R::Static, S::Box, {1.16f, 2.15f, 2.25f}, {0.04f, 0.6f, 1.1f}, glass);
    // The bed's top is at 1.0 + 0.075 = 1.075, which is also where the rails start. Between the
    // rails there is 2 * (1.17 - 0.03) = 2.28 of width, enough for the 2.2 wide base of the cage
    // model.
    b.add("Bed", R::Static, S::Box, {0, 1.0f, -1.15f}, {2.4f, 0.15f, 4.1f}, boards);
    for (int side = -1; side <= 1; side += 2) {
        b.add("Rail", R::Static, S::Box, {1.17f * side, 1.4f, -1.15f}, {0.06f, 0.65f, 4.1f}, boards);
        b.add("Headlight", R::Static, S::Box, {0.8f * side, 1.3f, 3.66f}, {0.3f, 0.2f, 0.04f}, hex(0xfff3b0));
        b.add("TailLight", R::Static, S::Box, {0.95f * side, 0.85f, -3.21f}, {0.25f, 0.14f, 0.04f},
              hex(0xc0182a));
        // One front axle and two at the back. The rear pair is 1.0 apart and the tyres are 0.92
        // across, so they clear each other by 0.08.
        for (float z : {2.4f, -1.6f, -2.6f}) {
            Vec3 at{1.05f * side, 0.46f, z};
            b.add("Wheel", R::Wheel, S::Cylinder, at, {0.92f, 0.34f, 0.92f}, tyre, {0, 0, 90});
            b.add("Hub", R::Wheel, S::Cylinder, at + Vec3(0.04f * side, 0, 0), {0.44f, 0.34f, 0.44f}, hub,
                  {0, 0, 90}, at);
        }
    }
    b.add("Tailboard", R::Static, S::Box, {0, 1.4f, -3.18f}, {2.4f, 0.65f, 0.06f}, boards);
    return b.done();
}

Model bike() {
    B b("bike");
    Colour frame = hex(0xc0392b), tyre = hex(0x1a1a1a);
    // The two wheels lie on the centre line, so this loop runs over the ends and not the sides.
    for (int end = -1; end <= 1; end += 2)
        b.add("Wheel", R::Wheel, S::Cylinder, {0, 0.34f, 0.62f * end}, {0.68f, 0.08f, 0.68f}, tyre,
              {0, 0, 90});
    b.add("Frame", R::Static, S::Box, {0, 0.6f, 0}, {0.08f, 0.08f, 1.1f}, frame, {-8, 0, 0});
    b.add("Fork", R::Static, S::Box, {0, 0.62f, 0.55f}, {0.06f, 0.6f, 0.06f}, frame, {-18, 0, 0});
    b.add("Seat", R::Static, S::Box, {0, 0.92f, -0.3f}, {0.16f, 0.06f, 0.3f}, hex(0x222222));
    b.add("Tank", R::Static, S::Box, {0, 0.78f, 0.12f}, {0.26f, 0.2f, 0.46f}, frame);
    b.add("Handlebar", R::Static, S::Cylinder, {0, 0.95f, 0.47f}, {0.05f, 0.6f, 0.05f}, hex(0x444444),
          {0, 0, 90});
    return b.done();
}

Model raft() {
    B b("raft");
    Colour log = hex(0x8a5a32), rope = hex(0xd8c58a);
    // Six logs 0.3 thick at steps of 0.3 just touch and make a deck 1.8 wide; the ropes are 1.85
    // long to reach past both edges. Odd logs are shifted by 0.08 so that the ends look uneven.
    for (int i = 0; i < 6; ++i) {
        float x = -0.75f + i * 0.3f;
        b.add("Log", R::Static, S::Cylinder, {x, 0.15f, (i % 2) * 0.08f}, {0.3f, 2.6f, 0.3f},
              i % 2 ? log : hex(0x7a4e2a), {90, 0, 0});
    }
    for (int end = -1; end <= 1; end += 2)
        b.add("Rope", R::Static, S::Box, {0, 0.3f, 0.9f * end}, {1.85f, 0.05f, 0.1f}, rope);
    // The mast's foot is at 1.1 - 0.9 = 0.2, inside the logs, whose tops are at 0.3.
    b.add("Mast", R::Static, S::Cylinder, {0, 1.1f, -0.3f}, {0.08f, 1.8f, 0.08f}, log);
    b.add("Sail", R::Static, S::Box, {0, 1.3f, -0.25f}, {1.1f, 1.0f, 0.02f}, hex(0xe8e2cf));
    return b.done();
}

// ---- Scenery

Model tree(std::string name, float height, bool pine) {
    B b(std::move(name));
    Colour bark = hex(0x6b4226), leaf = pine ? hex(0x2e6b3a) : hex(0x3f8f3a), leaf2 = hex(0x4fa347);
    // The given height is a guide to the proportions and not the exact top. A round tree of height
    // 5 has a trunk of 2.25 and its highest crown ends at 2.25 + 1.65 + 0.75 = 4.65.
    float trunk = height * 0.45f;
    b.add("Trunk", R::Static, S::Cylinder, {0, trunk / 2, 0}, {0.3f, trunk, 0.3f}, bark);
    if (pine) {
        for (int i = 0; i < 3; ++i) {
            // The constants are proportions for a height of 5, hence the division. At height 6 the
            // three cones are 2.28, 1.74 and 1.2 wide, and their centres are 0.6 apart while each
            // is 1.92 tall, so they overlap into one outline.
            float w = (1.9f - 0.45f * i) * height / 5;
            b.add("Leaves", R::Static, S::Cone, {0, trunk + (0.35f + 0.5f * i) * height / 5, 0},
                  {w, height * 0.32f, w}, i % 2 ? leaf2 : leaf);
        }
    } else {
        b.add("Crown", R::Static, S::Sphere, {0, trunk + height * 0.22f, 0},
              {height * 0.5f, height * 0.44f, height * 0.5f}, leaf);
        b.add("Crown2", R::Static, S::Sphere, {height * 0.15f, trunk + height * 0.33f, 0.1f},
              {height * 0.32f, height * 0.3f, height * 0.32f}, leaf2);
        b.add("Crown3", R::Static, S::Sphere, {-height * 0.14f, trunk + height * 0.28f, -0.12f},
              {height * 0.3f, height * 0.26f, height * 0.3f}, leaf2);
    }
    return b.done();
}

Model palm() {
    B b("palm");
    Colour bark = hex(0x9b7a4f), leaf = hex(0x3c9a3c);
    // Segments 1.05 long are stacked at steps of 1.0, so they overlap and the small lean of each
    // one opens no gap. They also get thinner upwards, from 0.3 to 0.21.
    for (int i = 0; i < 4; ++i)
        b.add("Trunk", R::Static, S::Cylinder, {0.06f * i, 0.55f + i * 1.0f, 0},
              {0.3f - 0.03f * i, 1.05f, 0.3f - 0.03f * i}, i % 2 ? bark : hex(0x8a6a42), {0, 0, -3.0f * i});
    // Each frond is centred on the top of the trunk, so it reaches 0.95 to both sides, and the yaw
    // grows by 60 degrees from one to the next.
    for (int i = 0; i < 6; ++i)
        b.add("Frond", R::Static, S::Box, {0.25f, 4.1f, 0}, {0.35f, 0.05f, 1.9f}, leaf, {25, 60.0f * i, 0},
              Vec3(0.25f, 4.1f, 0));
    b.add("Coconuts", R::Static, S::Sphere, {0.25f, 3.95f, 0}, {0.35f, 0.3f, 0.35f}, hex(0x5a3b1e));
    return b.done();
}

Model house(std::string name, Colour walls, Colour roof, float w, float d, float h) {
    B b(std::move(name));
    b.add("Walls", R::Static, S::Box, {0, h / 2, 0}, {w, h, d}, walls);
    // A square with side w / sqrt(2) has a diagonal of w. Turned by 45 degrees and centred on the
    // wall tops, its side corners meet the walls and its ridge is w / 2 above them: for w = 6 and
    // h = 3 the side is 4.24 and the ridge is at 6. Keep h at w / 2 or more, or the lower corner
    // goes below the ground.
    float r = w / 1.4142f;
    b.add("Roof", R::Static, S::Box, {0, h, 0}, {r, r, d + 0.4f}, roof, {0, 0, 45});
    b.add("Door", R::Static, S::Box, {0, 1.05f, d / 2 + 0.01f}, {1.0f, 2.1f, 0.06f}, hex(0x5a3a22));
    for (int side = -1; side <= 1; side += 2)
        b.add("Window", R::Static, S::Box, {w * 0.3f * side, h * 0.55f, d / 2 + 0.01f}, {0.9f, 0.8f, 0.06f},
              hex(0x9cc9e8));
    // The base has to start below the slope. For w = 6 and h = 3 the chimney runs from about 3.99
    // to 4.99, and the roof at its outer edge is at 4.12.
    b.add("Chimney", R::Static, S::Box, {w * 0.28f, h + r * 0.35f, -d * 0.2f}, {0.4f, 1.0f, 0.4f},
          hex(0x8a4b3a));
    return b.done();
}

Model building() {
    B b("building");
    const float w = 8, d = 8, h = 14;
    b.add("Block", R::Static, S::Box, {0, h / 2, 0}, {w, h, d}, hex(0xb9ad9c));
    b.add("Top", R::Static, S::Box, {0, h + 0.15f, 0}, {w + 0.3f, 0.3f, d + 0.3f}, hex(0x8f8576));
    // Four rows of three windows on the front and back give 24 parts; the other two sides stay
    // plain. The rows are 3 apart from y = 3, so the top one ends at 12.75, below the roof at 14.
    for (int floor = 0; floor < 4; ++floor)
        for (int c = 0; c < 3; ++c)
            for (int face = -1; face <= 1; face += 2)
                b.add("Window", R::Static, S::Box,
                      {-2.6f + 2.6f * c, 3 + 3.0f * floor, face * (d / 2 + 0.02f)}, {1.4f, 1.5f, 0.05f},
                      hex(0x7fa8c9));
    b.add("Entrance", R::Static, S::Box, {0, 1.2f, d / 2 + 0.02f}, {2.0f, 2.4f, 0.05f}, hex(0x3a3a3a));
    return b.done();
}

Model prisonWall() {
    B b("prison_wall");
    Colour stone = hex(0x8d8d88), dark = hex(0x6c6c68);
    b.add("Wall", R::Static, S::Box, {0, 2, 0}, {10, 4, 0.6f}, stone);
    b.add("Coping", R::Static, S::Box, {0, 4.1f, 0}, {10.2f, 0.2f, 0.8f}, dark);
    // The end pillars are centred on the ends of the wall, so sections placed 10 apart overlap
    // there and the joint is covered.
    for (int i = 0; i < 3; ++i)
        b.add("Pillar", R::Static, S::Box, {-5 + 5.0f * i, 2.1f, 0}, {0.7f, 4.2f, 0.8f}, dark);
    for (int i = 0; i < 2; ++i)
        b.add("Wire", R::Static, S::Cylinder, {0, 4.35f + 0.2f * i, 0.1f - 0.2f * i}, {0.04f, 10, 0.04f},
              hex(0x444444), {0, 0, 90});
    return b.done();
}

Model bars(std::string name, float width, float height, bool gate) {
    B b(std::move(name));
    Colour iron = hex(0x3d4148);
    b.add("Top", R::Static, S::Box, {0, height, 0}, {width, 0.1f, 0.1f}, iron);
    b.add("Bottom", R::Static, S::Box, {0, 0.05f, 0}, {width, 0.1f, 0.1f}, iron);
    b.add("Middle", R::Static, S::Box, {0, height * 0.5f, 0}, {width, 0.06f, 0.08f}, iron);
    // The spacing is 0.22 or a little more: a width of 2 gives n = 9 and a width of 3 gives n =
    // 13. The minimum of 2 also keeps the division by n below from being by zero.
    int n = std::max(2, static_cast<int>(width / 0.22f));
    // The loop includes n, so there is a bar at both ends and n + 1 in all. In the position, width
    // * i is worked out first and is a float, so dividing by n drops no fraction.
    for (int i = 0; i <= n; ++i)
        b.add("Bar", R::Static, S::Cylinder, {-width / 2 + width * i / n, height / 2, 0},
              {0.05f, height, 0.05f}, iron);
    if (gate)
        b.add("Lock", R::Static, S::Box, {width * 0.35f, height * 0.5f, 0.06f}, {0.16f, 0.2f, 0.08f},
              hex(0xc9a227));
    return b.done();
}

Model watchTower() {
    B b("watch_tower");
    Colour wood = hex(0x7b5a3a), roof = hex(0x5a3028);
    // Bit 0 of i picks the side on x and bit 1 the side on z, which visits the four corners once
    // each. The posts below and the legs of the furniture models use the same trick.
    for (int i = 0; i < 4; ++i)
        b.add("Leg", R::Static, S::Box, {(i & 1 ? 1.1f : -1.1f), 2.5f, (i & 2 ? 1.1f : -1.1f)},
              {0.2f, 5, 0.2f}, wood);
    b.add("Floor", R::Static, S::Box, {0, 5, 0}, {2.8f, 0.2f, 2.8f}, wood);
    b.add("Rail", R::Static, S::Box, {0, 5.5f, 0}, {2.8f, 0.8f, 2.8f}, hex(0x8b6a4a));
    b.add("Roof", R::Static, S::Cone, {0, 7.0f, 0}, {3.6f, 1.2f, 3.6f}, roof);
    for (int i = 0; i < 4; ++i)
        b.add("Post", R::Static, S::Box, {(i & 1 ? 1.3f : -1.3f), 6.0f, (i & 2 ? 1.3f : -1.3f)},
              {0.12f, 1.6f, 0.12f}, wood);
    // Turned about x so that the lamp's round face looks out over the front.
    b.add("Lamp", R::Static, S::Cylinder, {0, 6.1f, 1.45f}, {0.3f, 0.3f, 0.3f}, hex(0xfff2a8), {90, 0, 0});
    return b.done();
}

Model fence() {
    B b("fence");
    Colour wood = hex(0x9c7a52);
    for (int i = 0; i < 3; ++i)
        b.add("Post", R::Static, S::Box, {-1.5f + 1.5f * i, 0.6f, 0}, {0.12f, 1.2f, 0.12f}, wood);
    // The rails end at 1.55, inside the end posts, whose outer faces are at 1.56.
    for (int i = 0; i < 2; ++i)
        b.add("Rail", R::Static, S::Box, {0, 0.4f + 0.5f * i, 0}, {3.1f, 0.1f, 0.05f}, wood);
    return b.done();
}

// ---- Props and food

Model crate() {
    B b("crate");
    Colour wood = hex(0xb07b3e), edge = hex(0x7a5128);
    b.add("Box", R::Static, S::Box, {0, 0.4f, 0}, {0.8f, 0.8f, 0.8f}, wood);
    // Each pass adds one upright, one edge along x and one along z, which makes the twelve edges
    // of the box. The two bits of i pick a different pair of axes for each direction, so no edge
    // is repeated. They stand 0.02 out from the faces.
    for (int i = 0; i < 4; ++i) {
        float x = (i & 1) ? 0.39f : -0.39f, z = (i & 2) ? 0.39f : -0.39f;
        b.add("Edge", R::Static, S::Box, {x, 0.4f, z}, {0.06f, 0.82f, 0.06f}, edge);
        b.add("Edge", R::Static, S::Box, {0, (i & 1) ? 0.79f : 0.01f, z}, {0.82f, 0.06f, 0.06f}, edge);
        b.add("Edge", R::Static, S::Box, {x, (i & 2) ? 0.79f : 0.01f, 0}, {0.06f, 0.06f, 0.82f}, edge);
    }
    // Laid across the front face only. At 45 degrees its length of 1.05 spans about 0.74 each way,
    // so it stays within the 0.8 face.
    b.add("Brace", R::Static, S::Box, {0, 0.4f, 0.405f}, {0.06f, 1.05f, 0.02f}, edge, {0, 0, 45});
    return b.done();
}

Model barrel() {
    B b("barrel");
    b.add("Body", R::Static, S::Cylinder, {0, 0.45f, 0}, {0.6f, 0.9f, 0.6f}, hex(0x2f6f9f));
    // The hoops are 0.63 across against the barrel's 0.6, so they show as raised bands 0.015 high.
    for (int i = 0; i < 2; ++i)
        b.add("Ring", R::Static, S::Cylinder, {0, 0.2f + 0.5f * i, 0}, {0.63f, 0.06f, 0.63f}, hex(0x555555));
    return b.done();
}

Model banana() {
    B b("banana");
    Colour y = hex(0xf2d53c);
    // The three pieces are turned by 60, 0 and -60 degrees and the middle one is 0.03 lower, which
    // bends the row into a curve.
    for (int i = 0; i < 3; ++i)
        b.add("Piece", R::Static, S::Capsule, {-0.08f + 0.08f * i, 0.06f + (i == 1 ? 0.0f : 0.03f), 0},
              {0.07f, 0.1f, 0.07f}, y, {0, 0, 60.0f - 60.0f * i});
    b.add("Tip", R::Static, S::Box, {0.13f, 0.11f, 0}, {0.02f, 0.03f, 0.02f}, hex(0x4a3a1a));
    return b.done();
}

Model bananas() {
    B b("bananas");
    Colour y = hex(0xf2d53c);
    // Four rows of the same bent shape, 0.08 apart in z. The two shades of yellow alternate so
    // that neighbouring rows can be told apart, and the stem is long enough in z to join them all.
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 3; ++i)
            b.add("Piece", R::Static, S::Capsule,
                  {-0.1f + 0.1f * i, 0.08f + (i == 1 ? 0.0f : 0.04f), -0.12f + 0.08f * k},
                  {0.08f, 0.12f, 0.08f}, k % 2 ? y : hex(0xe8c52a), {0, 0, 60.0f - 60.0f * i});
    b.add("Stem", R::Static, S::Box, {0, 0.2f, 0}, {0.05f, 0.1f, 0.3f}, hex(0x6b5a2a));
    return b.done();
}

Model fruit(std::string name, Colour c) {
    B b(std::move(name));
    // Only the name and colour vary between fruits, so size and stem are the same for each.
    b.add("Fruit", R::Static, S::Sphere, {0, 0.12f, 0}, {0.24f, 0.22f, 0.24f}, c);
    b.add("Stem", R::Static, S::Cylinder, {0, 0.25f, 0}, {0.02f, 0.06f, 0.02f}, hex(0x5a3a1a));
    b.add("Leaf", R::Static, S::Box, {0.04f, 0.26f, 0}, {0.07f, 0.01f, 0.04f}, hex(0x3f8f3a), {0, 0, -20});
    return b.done();
}

Model meat() {
    B b("meat");
    b.add("Meat", R::Static, S::Sphere, {0, 0.1f, 0}, {0.32f, 0.18f, 0.24f}, hex(0xa8393a));
    // The bone runs from x 0.09, well inside the meat, to 0.31, where the knob is centred on its
    // end.
    b.add("Bone", R::Static, S::Cylinder, {0.2f, 0.1f, 0}, {0.05f, 0.22f, 0.05f}, hex(0xf0ead8), {0, 0, 90});
    b.add("Knob", R::Static, S::Sphere, {0.31f, 0.1f, 0}, {0.08f, 0.08f, 0.08f}, hex(0xf0ead8));
    return b.done();
}

Model bottle() {
    // Scene files look this model up as "water_bottle"; the function's name plays no part in it.
    B b("water_bottle");
    b.add("Bottle", R::Static, S::Cylinder, {0, 0.14f, 0}, {0.1f, 0.28f, 0.1f}, {0.45f, 0.7f, 0.95f, 1});
    b.add("Label", R::Static, S::Cylinder, {0, 0.13f, 0}, {0.105f, 0.08f, 0.105f}, hex(0x2060c0));
    b.add("Cap", R::Static, S::Cylinder, {0, 0.31f, 0}, {0.05f, 0.04f, 0.05f}, hex(0x1040a0));
    return b.done();
}

Model bed() {
    B b("bed");
    b.add("Frame", R::Static, S::Box, {0, 0.25f, 0}, {1.0f, 0.3f, 2.0f}, hex(0x6d4c33));
    for (int i = 0; i < 4; ++i)
        b.add("Leg", R::Static, S::Box, {(i & 1) ? 0.44f : -0.44f, 0.06f, (i & 2) ? 0.94f : -0.94f},
              {0.1f, 0.12f, 0.1f}, hex(0x5a3d28));
    // The layers overlap upwards: mattress to 0.52, blanket to 0.54 and pillow to 0.62. The pillow
    // and headboard are at +z, so that is the end for the sleeper's head.
    b.add("Mattress", R::Static, S::Box, {0, 0.45f, 0}, {0.95f, 0.14f, 1.95f}, hex(0xdedede));
    b.add("Blanket", R::Static, S::Box, {0, 0.5f, -0.25f}, {0.98f, 0.08f, 1.3f}, hex(0x5b7fb0));
    b.add("Pillow", R::Static, S::Box, {0, 0.56f, 0.75f}, {0.6f, 0.12f, 0.3f}, hex(0xf6f6f6));
    b.add("Head", R::Static, S::Box, {0, 0.6f, 1.0f}, {1.0f, 0.9f, 0.08f}, hex(0x6d4c33));
    return b.done();
}

Model table() {
    B b("table");
    Colour wood = hex(0x8b5e3c);
    b.add("Top", R::Static, S::Box, {0, 0.75f, 0}, {1.4f, 0.08f, 0.8f}, wood);
    // The legs end at 0.72 and the top starts at 0.71, so they meet without a gap.
    for (int i = 0; i < 4; ++i)
        b.add("Leg", R::Static, S::Box, {(i & 1) ? 0.62f : -0.62f, 0.36f, (i & 2) ? 0.32f : -0.32f},
              {0.08f, 0.72f, 0.08f}, wood);
    return b.done();
}

Model bench() {
    B b("bench");
    Colour wood = hex(0x9b6b3f), iron = hex(0x333333);
    b.add("Seat", R::Static, S::Box, {0, 0.45f, 0}, {1.8f, 0.06f, 0.45f}, wood);
    b.add("Back", R::Static, S::Box, {0, 0.8f, -0.22f}, {1.8f, 0.35f, 0.05f}, wood, {-10, 0, 0});
    for (int side = -1; side <= 1; side += 2)
        b.add("Leg", R::Static, S::Box, {0.8f * side, 0.22f, 0}, {0.06f, 0.45f, 0.45f}, iron);
    return b.done();
}

Model lampPost() {
    B b("lamp_post");
    b.add("Pole", R::Static, S::Cylinder, {0, 2, 0}, {0.14f, 4, 0.14f}, hex(0x3a3f44));
    // The arm carries the lamp out over +z, so turn the post to aim that side at the road.
    b.add("Arm", R::Static, S::Box, {0, 3.95f, 0.35f}, {0.08f, 0.08f, 0.8f}, hex(0x3a3f44));
    b.add("Lamp", R::Static, S::Box, {0, 3.85f, 0.72f}, {0.3f, 0.14f, 0.4f}, hex(0xfff2b0));
    return b.done();
}

Model rock() {
    B b("rock");
    // The stone's centre is lower than half its height, so its underside goes slightly into the
    // ground and it does not seem to float.
    b.add("Rock", R::Static, S::Sphere, {0, 0.3f, 0}, {1.2f, 0.7f, 0.9f}, hex(0x7d7a75), {0, 20, 8});
    b.add("Rock2", R::Static, S::Sphere, {0.45f, 0.2f, 0.2f}, {0.6f, 0.45f, 0.5f}, hex(0x8b8883), {10, 0, 0});
    return b.done();
}

Model bush() {
    B b("bush");
    b.add("Bush", R::Static, S::Sphere, {0, 0.4f, 0}, {1.2f, 0.8f, 1.1f}, hex(0x3d8a3a));
    b.add("Bush2", R::Static, S::Sphere, {0.4f, 0.35f, 0.2f}, {0.7f, 0.6f, 0.7f}, hex(0x4c9c45));
    return b.done();
}

Model trafficCone() {
    B b("traffic_cone");
    b.add("Base", R::Static, S::Box, {0, 0.02f, 0}, {0.4f, 0.04f, 0.4f}, hex(0x222222));
    b.add("Cone", R::Static, S::Cone, {0, 0.36f, 0}, {0.32f, 0.66f, 0.32f}, hex(0xf06a1a));
    // A straight band on a sloping cone must be wide enough at its lower edge. At y 0.34 the
    // cone's radius is 0.16 * 0.35 / 0.66, about 0.085, and the band's is 0.1.
    b.add("Stripe", R::Static, S::Cylinder, {0, 0.38f, 0}, {0.2f, 0.08f, 0.2f}, hex(0xf4f4f4));
    return b.done();
}

Model coin() {
    B b("coin");
    b.add("Coin", R::Static, S::Cylinder, {0, 0.3f, 0}, {0.5f, 0.06f, 0.5f}, hex(0xf2c12e), {90, 0, 0});
    // Narrower than the coin but thicker, 0.08 against 0.06, so this part shows as a disc raised
    // by 0.01 on both faces, whatever its name says. Both are turned about x so that the coin
    // stands on edge.
    b.add("Rim", R::Static, S::Cylinder, {0, 0.3f, 0}, {0.34f, 0.08f, 0.34f}, hex(0xd9a21b), {90, 0, 0});
    return b.done();
}

Model arrowModel() {
    B b("arrow");
    Colour c = hex(0xf5c518);
    // The arrow is built around the origin and not on the ground, with the shaft trailing behind
    // and the head in front, so it points along +z.
    b.add("Shaft", R::Static, S::Box, {0, 0, -0.25f}, {0.16f, 0.08f, 0.6f}, c);
    // The size is in the cone's own axes before the turn: 0.36 is its length along z afterwards,
    // and 0.12 becomes its thickness from top to bottom.
    b.add("Head", R::Static, S::Cone, {0, 0, 0.2f}, {0.42f, 0.36f, 0.12f}, c, {90, 0, 0});
    return b.done();
}

Model rifle() {
    B b("rifle");
    // Held models are placed around the origin and reach forwards along +z. Here the stock lies
    // behind the origin and the barrel ends at 0.7.
    b.add("Stock", R::Held, S::Box, {0, 0, -0.25f}, {0.06f, 0.12f, 0.3f}, hex(0x6b4226));
    b.add("Body", R::Held, S::Box, {0, 0.02f, 0.05f}, {0.06f, 0.09f, 0.35f}, hex(0x2a2a2a));
    b.add("Barrel", R::Held, S::Cylinder, {0, 0.04f, 0.45f}, {0.03f, 0.5f, 0.03f}, hex(0x1e1e1e), {90, 0, 0});
    return b.done();
}

Model baton() {
    B b("baton");
    // It runs from z -0.025 to 0.525, so the origin is at the handle end and not in the middle.
    b.add("Baton", R::Held, S::Cylinder, {0, 0, 0.25f}, {0.05f, 0.55f, 0.05f}, hex(0x1e1e1e), {90, 0, 0});
    return b.done();
}

Model cage() {
    B b("cage");
    Colour iron = hex(0x4a4e55);
    b.add("Floor", R::Static, S::Box, {0, 0.05f, 0}, {2.2f, 0.1f, 2.2f}, hex(0x6b6b6b));
    b.add("Roof", R::Static, S::Box, {0, 2.2f, 0}, {2.2f, 0.1f, 2.2f}, iron);
    for (int side = 0; side < 4; ++side)
        for (int i = 0; i < 8; ++i) {
            // Eight bars per side, 0.3 apart from -1.05 to 1.05 with both ends included, so the
            // corners are closed. 2.1f * i is a float, so the division by 7 keeps its fraction.
            float t = -1.05f + 2.1f * i / 7;
            Vec3 p = side == 0   ? Vec3(t, 1.1f, 1.05f)
                     : side == 1 ? Vec3(t, 1.1f, -1.05f)
                     : side == 2 ? Vec3(1.05f, 1.1f, t)
                                 : Vec3(-1.05f, 1.1f, t);
            b.add("Bar", R::Static, S::Cylinder, p, {0.05f, 2.2f, 0.05f}, iron);
        }
    return b.done();
}

Model dumpster() {
    B b("dumpster");
    b.add("Bin", R::Static, S::Box, {0, 0.6f, 0}, {1.8f, 1.1f, 1.0f}, hex(0x2e6b45));
    // The lid is wider and deeper than the bin and tilted a little about x, so its edges stick
    // out.
    b.add("Lid", R::Static, S::Box, {0, 1.2f, -0.05f}, {1.85f, 0.08f, 1.1f}, hex(0x24553a), {-6, 0, 0});
    return b.done();
}

Model signpost() {
    // The lookup name is "sign". The board carries no text, and it is set forward so that its
    // front is at z 0.085, clear of the post's at 0.05.
    B b("sign");
    b.add("Post", R::Static, S::Box, {0, 1.1f, 0}, {0.1f, 2.2f, 0.1f}, hex(0x666666));
    b.add("Board", R::Static, S::Box, {0, 2.0f, 0.06f}, {1.2f, 0.6f, 0.05f}, hex(0x2a7a3a));
    return b.done();
}

Model door() {
    B b("door");
    b.add("Frame", R::Static, S::Box, {0, 1.1f, 0}, {1.2f, 2.2f, 0.12f}, hex(0x4d4d4d));
    // The frame is a solid slab, and the panel is moved forward so that its face is 0.02 in front
    // of it. From behind, only the frame shows.
    b.add("Panel", R::Static, S::Box, {0, 1.05f, 0.02f}, {1.0f, 2.05f, 0.12f}, hex(0x6d5338));
    b.add("Handle", R::Static, S::Sphere, {0.38f, 1.05f, 0.1f}, {0.08f, 0.08f, 0.08f}, hex(0xc9a227));
    return b.done();
}

// ---- City pieces: repeated across the whole map, so each is one model of a few parts.

Model truck(std::string name, Colour cab, Colour cargo) {
    B b(std::move(name));
    Colour glass = hex(0x1f2a36), tyre = hex(0x1a1a1a), hub = hex(0xb8b8b8);
    b.add("Chassis", R::Static, S::Box, {0, 0.75f, 0}, {2.3f, 0.35f, 6.6f}, hex(0x2a2a2a));
    b.add("Cab", R::Static, S::Box, {0, 1.75f, 2.45f}, {2.3f, 1.8f, 1.7f}, cab);
    b.add("Windscreen", R::Static, S::Box, {0, 2.1f, 3.31f}, {2.0f, 0.8f, 0.04f}, glass);
    // A single box wider than the cab, 2.34 against 2.3, shows as a window on both sides.
    b.add("SideWindows", R::Static, S::Box, {0, 2.1f, 2.6f}, {2.34f, 0.7f, 0.9f}, glass);
    b.add("Cargo", R::Static, S::Box, {0, 2.15f, -0.9f}, {2.4f, 2.5f, 4.6f}, cargo);
    b.add("Bumper", R::Static, S::Box, {0, 0.6f, 3.35f}, {2.34f, 0.3f, 0.12f}, hex(0x333333));
    for (int side = -1; side <= 1; side += 2) {
        b.add("Headlight", R::Static, S::Box, {0.8f * side, 1.0f, 3.33f}, {0.36f, 0.2f, 0.04f},
              hex(0xfff3b0));
        // The rear axles are 1.1 apart and the tyres 1.0 across, so they do not run into each
        // other. The wheel height of 0.5 is the tyre's radius, and changing one means changing the
        // other.
        for (float z : {2.2f, -1.4f, -2.5f}) {
            Vec3 at{1.02f * side, 0.5f, z};
            b.add("Wheel", R::Wheel, S::Cylinder, at, {1.0f, 0.36f, 1.0f}, tyre, {0, 0, 90});
            b.add("Hub", R::Wheel, S::Cylinder, at + Vec3(0.04f * side, 0, 0), {0.5f, 0.36f, 0.5f}, hub,
                  {0, 0, 90}, at);
        }
    }
    return b.done();
}

Model zebra() {
    B b("zebra");
    // Stripes 0.5 wide at steps of 1.0 cover 7.5 along x. They lie between y 0.03 and 0.05,
    // because a stripe level with the road would flicker against it.
    for (int i = 0; i < 8; ++i)
        b.add("Stripe", R::Static, S::Box, {-3.5f + 1.0f * i, 0.04f, 0}, {0.5f, 0.02f, 3.0f}, hex(0xeeeae0));
    return b.done();
}

// Cell fronts and barred windows: thick bars against a dark opening read as a prison from afar.
Model cellBars() {
    B b("cell_bars");
    Colour iron = hex(0x25282d);
    b.add("Top", R::Static, S::Box, {0, 2.9f, 0}, {4.0f, 0.2f, 0.16f}, iron);
    b.add("Bottom", R::Static, S::Box, {0, 0.08f, 0}, {4.0f, 0.16f, 0.16f}, iron);
    b.add("Middle", R::Static, S::Box, {0, 1.5f, 0}, {4.0f, 0.1f, 0.12f}, iron);
    // Thirteen bars 0.325 apart. The outer ones end at 1.95 + 0.045 = 1.995, just inside the
    // frame's 2.0.
    for (int i = 0; i <= 12; ++i)
        b.add("Bar", R::Static, S::Cylinder, {-1.95f + 3.9f * i / 12, 1.5f, 0}, {0.09f, 2.9f, 0.09f}, iron);
    b.add("Lock", R::Static, S::Box, {1.2f, 1.3f, 0.1f}, {0.2f, 0.26f, 0.1f}, hex(0xc9a227));
    return b.done();
}

Model barredWindow() {
    B b("barred_window");
    // Centred on the origin and not standing on the ground, so the object's position is the middle
    // of the window and the back goes against a wall.
    b.add("Opening", R::Static, S::Box, {0, 0, 0}, {1.5f, 1.2f, 0.06f}, hex(0x141618));
    b.add("Sill", R::Static, S::Box, {0, -0.65f, 0.05f}, {1.7f, 0.12f, 0.16f}, hex(0x6c6c68));
    for (int i = 0; i < 5; ++i)
        b.add("Bar", R::Static, S::Box, {-0.6f + 0.3f * i, 0, 0.06f}, {0.08f, 1.2f, 0.08f}, hex(0xa9adb2));
    b.add("Rail", R::Static, S::Box, {0, 0, 0.07f}, {1.5f, 0.08f, 0.06f}, hex(0xa9adb2));
    return b.done();
}

Model battlement() {
    B b("battlement");
    // The base is at y = 0, so place this at the height of a wall's top. The blocks repeat every
    // 3, and sections set 12 apart carry on the same rhythm.
    for (int i = 0; i < 4; ++i)
        b.add("Merlon", R::Static, S::Box, {-4.5f + 3.0f * i, 0.5f, 0}, {1.6f, 1.0f, 0.8f}, hex(0x9a8a6c));
    return b.done();
}

Model appleTree() {
    Model m = tree("apple_tree", 5, false);
    m.name = "apple_tree";
    // These places are fixed for a tree of height 5 and do not move if the height above changes.
    // The first one lies just outside the main crown, whose centre is at y 3.35 and whose radius
    // is 1.25 across.
    const float at[][3] = {{0.9f, 3.2f, 0.9f},   {-0.8f, 3.5f, 0.7f}, {0.3f, 4.1f, -1.0f},
                           {-1.1f, 2.9f, -0.4f}, {1.2f, 3.8f, -0.3f}, {0.0f, 2.8f, 1.2f}};
    // The parts go straight into the finished model without add(), so the pivot has to be given by
    // hand as the position, and the empty rotation must come before the colour.
    for (auto& p : at)
        m.parts.push_back({"Apple",
                           R::Static,
                           S::Sphere,
                           {p[0], p[1], p[2]},
                           Vec3(0.28f),
                           {},
                           hex(0xc8202a),
                           {p[0], p[1], p[2]}});
    return m;
}

Model marketStall() {
    B b("market_stall");
    Colour wood = hex(0x8b5e3c);
    b.add("Counter", R::Static, S::Box, {0, 0.5f, 0.4f}, {3.2f, 1.0f, 1.0f}, wood);
    b.add("Top", R::Static, S::Box, {0, 1.02f, 0.4f}, {3.3f, 0.06f, 1.1f}, hex(0xd8c8a8));
    for (int i = 0; i < 4; ++i)
        b.add("Post", R::Static, S::Box, {(i & 1) ? 1.55f : -1.55f, 1.25f, (i & 2) ? 1.0f : -0.9f},
              {0.08f, 2.5f, 0.08f}, wood);
    // Six strips 0.56 wide sit side by side and cover 3.36, slightly more than the counter. The
    // two names alternate along with the colours, so a scene can recolour either set by itself.
    for (int i = 0; i < 6; ++i)
        b.add(i % 2 ? "AwningStripe" : "Awning", R::Static, S::Box, {-1.4f + 0.56f * i, 2.55f, 0.05f},
              {0.56f, 0.08f, 2.3f}, i % 2 ? hex(0xf2efe6) : hex(0xc0392b), {-10, 0, 0});
    b.add("Crate", R::Static, S::Box, {-1.0f, 0.25f, -0.5f}, {0.6f, 0.5f, 0.5f}, hex(0xb07b3e));
    return b.done();
}

Model schoolDesk() {
    B b("school_desk");
    Colour wood = hex(0xc49a6c), metal = hex(0x4a5560);
    b.add("Top", R::Static, S::Box, {0, 0.74f, 0.15f}, {1.1f, 0.05f, 0.55f}, wood);
    for (int i = 0; i < 4; ++i)
        b.add("Leg", R::Static, S::Box, {(i & 1) ? 0.5f : -0.5f, 0.36f, (i & 2) ? 0.38f : -0.08f},
              {0.05f, 0.72f, 0.05f}, metal);
    // The seat is part of the desk model and lies behind the top, so whoever sits there faces +z.
    b.add("Seat", R::Static, S::Box, {0, 0.45f, -0.45f}, {0.5f, 0.05f, 0.42f}, wood);
    b.add("Back", R::Static, S::Box, {0, 0.75f, -0.66f}, {0.5f, 0.4f, 0.04f}, wood);
    b.add("ChairLegs", R::Static, S::Box, {0, 0.22f, -0.45f}, {0.44f, 0.44f, 0.36f}, metal);
    return b.done();
}

Model blackboard() {
    B b("blackboard");
    b.add("Frame", R::Static, S::Box, {0, 1.6f, 0}, {4.2f, 1.6f, 0.08f}, hex(0x6b4a2b));
    // Smaller than the frame by 0.1 on every edge and 0.02 in front of it, which leaves a border
    // showing. The chalk's underside and the tray's top are both at y 0.885.
    b.add("Board", R::Static, S::Box, {0, 1.6f, 0.03f}, {4.0f, 1.4f, 0.06f}, hex(0x2f4f3a));
    b.add("Tray", R::Static, S::Box, {0, 0.86f, 0.1f}, {4.0f, 0.05f, 0.16f}, hex(0x6b4a2b));
    b.add("Chalk", R::Static, S::Box, {0.8f, 0.9f, 0.1f}, {0.12f, 0.03f, 0.03f}, hex(0xf4f4f4));
    return b.done();
}

Model booth() {
    B b("booth");
    b.add("Walls", R::Static, S::Box, {0, 1.3f, 0}, {2.4f, 2.6f, 2.4f}, hex(0xe8e8e2));
    // A box slightly larger than the walls shows as a band on all four sides. The stripe works the
    // same way, and the door's face at z 1.23 stays in front of the windows' at 1.22.
    b.add("Windows", R::Static, S::Box, {0, 1.7f, 0}, {2.44f, 0.9f, 2.44f}, hex(0x5c7f9c));
    b.add("Roof", R::Static, S::Box, {0, 2.7f, 0}, {2.9f, 0.2f, 2.9f}, hex(0x1f3b73));
    b.add("Stripe", R::Static, S::Box, {0, 2.45f, 0}, {2.46f, 0.2f, 2.46f}, hex(0x1f3b73));
    b.add("Door", R::Static, S::Box, {0, 1.0f, 1.21f}, {0.8f, 2.0f, 0.04f}, hex(0x3a3a3a));
    return b.done();
}

Model boomBarrier() {
    B b("boom_barrier");
    b.add("Post", R::Static, S::Box, {0, 0.55f, 0}, {0.4f, 1.1f, 0.4f}, hex(0x333333));
    // Seven pieces of length 1.0 run without a gap from the post's side at x 0.2 out to 7.2, in
    // alternating colours. The post is at the origin, so turning the object swings the arm around
    // it.
    for (int i = 0; i < 7; ++i)
        b.add("Arm", R::Static, S::Box, {0.7f + 1.0f * i, 1.0f, 0}, {1.0f, 0.14f, 0.1f},
              i % 2 ? hex(0xf4f4f4) : hex(0xd0202a));
    return b.done();
}

Model fountain() {
    B b("fountain");
    b.add("Basin", R::Static, S::Cylinder, {0, 0.35f, 0}, {6.0f, 0.7f, 6.0f}, hex(0xb0a68f));
    b.add("Water", R::Static, S::Cylinder, {0, 0.66f, 0}, {5.4f, 0.06f, 5.4f}, hex(0x4f8fbf));
    // The column runs from inside the basin to inside the bowl, y 0.35 to 2.25, so neither joint
    // shows a gap.
    b.add("Column", R::Static, S::Cylinder, {0, 1.3f, 0}, {0.6f, 1.9f, 0.6f}, hex(0xb0a68f));
    b.add("Bowl", R::Static, S::Cylinder, {0, 2.25f, 0}, {2.0f, 0.25f, 2.0f}, hex(0xb0a68f));
    b.add("Spout", R::Static, S::Sphere, {0, 2.6f, 0}, {0.6f, 0.6f, 0.6f}, hex(0x9cc9e8));
    return b.done();
}

Model scaled(Model m, float k) {
    // Resizes a finished model about the origin. Bounds can simply be multiplied because
    // everything grows from that point, as long as k is positive; a negative k would swap the
    // smallest and largest corners. Angles and colours do not change. At 0.7 a person's hip height
    // of 0.9 becomes 0.63.
    for (auto& p : m.parts) {
        p.position *= k;
        p.size *= k;
        p.pivot *= k;
    }
    m.hipHeight *= k;
    m.boundsMin *= k;
    m.boundsMax *= k;
    return m;
}

using Maker = std::function<Model()>;

const std::map<std::string, Model>& library() {
    // A local static is built by the first caller, with other threads waiting for it, and stays
    // unchanged afterwards. That is why findModel can hand out pointers into the map.
    static const std::map<std::string, Model> lib = [] {
        // Makers without arguments are listed by name, and those that need arguments are wrapped
        // in a lambda. A new model has to be added here before it can be found. The order of the
        // list does not affect the order of the names.
        std::vector<Maker> makers = {
            [] { return ape("ape", hex(0x5a3b26), hex(0xc49a74)); },
            [] { return ape("ape_grey", hex(0x55534f), hex(0xb9aa98)); },
            [] { return ape("ape_golden", hex(0xa8742f), hex(0xe2c08f)); },
            [] { return ape("ape_mate", hex(0x6e4a33), hex(0xd2a983), 0.9f); },
            [] { return ape("ape_child", hex(0x6b4730), hex(0xd8b08a), 0.6f); },
            [] { return ape("gorilla", hex(0x2b2b2e), hex(0x58524c), 1.15f); },
            [] {
                Outfit o;
                o.shirt = hex(0x56606b);
                o.trousers = hex(0x3a4048);
                o.cap = hex(0x2d333b);
                o.belt = hex(0x151515);
                o.badge = hex(0xd8b23a);
                return person("guard", o);
            },
            [] {
                Outfit o;
                o.shirt = hex(0x1f3b73);
                o.trousers = hex(0x17213a);
                o.cap = hex(0x111a33);
                o.badge = hex(0xf0d060);
                o.belt = hex(0x101010);
                return person("police", o);
            },
            [] {
                Outfit o;
                o.shirt = hex(0xf2f2f2);
                o.trousers = hex(0x2b3a55);
                o.tie = hex(0xa02828);
                return person("teacher", o);
            },
            [] {
                Outfit o;
                o.shirt = hex(0xe0e0e0);
                // The same colour as the shirt, so the two read as one white outfit.
                o.trousers = hex(0xe0e0e0);
                o.hair = hex(0x222222);
                return person("doctor", o);
            },
            [] {
                Outfit o;
                o.shirt = hex(0xd9822b);
                o.trousers = hex(0x35507a);
                return person("pedestrian", o);
            },
            [] {
                Outfit o;
                o.shirt = hex(0x7b3fa0);
                o.trousers = hex(0x333333);
                o.skin = hex(0x8d5a3b);
                o.hair = hex(0x111111);
                return person("pedestrian2", o);
            },
            [] {
                Outfit o;
                o.shirt = hex(0x3f9f5a);
                o.trousers = hex(0x6b5a44);
                o.skin = hex(0xf0c8a0);
                o.hair = hex(0xc8a050);
                return person("pedestrian3", o);
            },
            [] {
                Outfit o;
                o.shirt = hex(0x8a7d4e);
                o.trousers = hex(0x4a4630);
                o.cap = hex(0x5b5a34);
                o.belt = hex(0x3a2a1a);
                o.skin = hex(0xd19a6a);
                return person("poacher", o);
            },
            [] {
                Outfit o;
                o.shirt = hex(0xe8c030);
                o.trousers = hex(0x2f4f8f);
                // person() has no scale of its own, so the finished model is shrunk. The top of
                // the hair goes from 1.88 to about 1.32.
                return scaled(person("student", o), 0.7f);
            },
            [] { return car("car", hex(0xc0392b), false); },
            [] { return car("car_blue", hex(0x2c6fb7), false); },
            [] { return car("taxi", hex(0xf2c12e), false); },
            [] { return car("police_car", hex(0x1b1b1b), true); },
            poachersTruck,
            bike,
            raft,
            [] { return tree("tree", 5, false); },
            [] { return tree("pine", 6, true); },
            palm,
            bush,
            rock,
            [] { return house("house", hex(0xe6d3b3), hex(0xa0452e), 6, 5, 3); },
            [] { return house("hut", hex(0xb08a5a), hex(0x7a6a3a), 3.5f, 3, 2.4f); },
            building,
            prisonWall,
            [] { return bars("bars", 2, 2.5f, false); },
            [] { return bars("gate", 3, 3, true); },
            watchTower,
            fence,
            cage,
            crate,
            barrel,
            banana,
            bananas,
            [] { return fruit("apple", hex(0xc8202a)); },
            [] { return fruit("orange", hex(0xf08a1a)); },
            meat,
            bottle,
            bed,
            table,
            bench,
            lampPost,
            trafficCone,
            coin,
            arrowModel,
            rifle,
            baton,
            dumpster,
            signpost,
            door,
            [] { return truck("truck", hex(0x6b7a3a), hex(0x8a8a6a)); },
            [] { return truck("food_truck", hex(0xe8e8e2), hex(0xf2c12e)); },
            [] { return truck("prison_van", hex(0x2d333b), hex(0x3a4048)); },
            zebra,
            cellBars,
            barredWindow,
            battlement,
            appleTree,
            marketStall,
            schoolDesk,
            blackboard,
            booth,
            boomBarrier,
            fountain,
        };
        std::map<std::string, Model> out;
        for (auto& make : makers) {
            Model m = make();
            // The key is copied from the name before the model is moved, because a pair sets up
            // its first member first. emplace does not overwrite, so if two makers used one name,
            // the earlier would stay and the later would be dropped.
            out.emplace(m.name, std::move(m));
        }
        return out;
    }();
    return lib;
}

std::string lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values other than EOF, and a plain char may be negative,
    // hence the cast to unsigned char.
    for (auto& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

const ModelPart* Model::part(std::string_view n) const {
    // Compares names exactly, capitals included, unlike findModel. The pointer refers into parts,
    // so it stops being valid if that list grows or the model goes away.
    for (auto& p : parts)
        if (p.name == n) return &p;
    return nullptr;
}

const Model* findModel(std::string_view name) {
    auto& lib = library();
    // Only the requested name is put in lower case, so "Police_Car" finds "police_car", but a key
    // registered with a capital could not be found. An unknown name gives a null pointer, which
    // callers have to check.
    auto it = lib.find(lower(name));
    return it == lib.end() ? nullptr : &it->second;
}

std::vector<std::string> modelNames() {
    std::vector<std::string> out;
    // The names come out in alphabetical order, because the map is sorted by key.
    for (auto& [n, m] : library())
        out.push_back(n);
    return out;
}

Mat4 partRestMatrix(const ModelPart& p) {
    // Scaling acts first, then rotation, then translation, so size is measured along the part's
    // own axes before it turns. A wheel of size (0.72, 0.28, 0.72) turned by 90 degrees about z
    // ends up 0.28 wide along x. The pivot is not used here: this is the pose at rest.
    Mat4 m = glm::translate(Mat4(1.0f), p.position);
    if (p.rotation != Vec3(0.0f)) m *= glm::mat4_cast(quatFromEuler(p.rotation));
    Vec3 unit = unitSize(p.shape);
    if (unit.y == 0) unit.y = 1; // a plane has no height: its size.y is ignored
    // Dividing by the unit size makes p.size the real extent whatever the mesh. A capsule is 2
    // tall, so a height of 0.76 gives a scale of 0.38.
    return glm::scale(m, p.size / unit);
}

} // namespace ape
