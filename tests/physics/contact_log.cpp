/*
 * Registers the logger and its label so scene descriptions can create it.
 */
#include "physics_fixture.hpp"

using apetest::ContactLog;
APE_REGISTER(ContactLog, t) {
    t.field("label", &ContactLog::label);
}
