#pragma once
// Everything the physics facility offers game code.
#include "platform/physics/car_controller.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
