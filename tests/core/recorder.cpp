/*
 * Registers the journal-writing behaviour, making its fields and methods reachable by name.
 */
#include "recorder.hpp"

using apetest::Recorder;
APE_REGISTER(Recorder, t) {
    t.field("label", &Recorder::label);
    t.field("hits", &Recorder::hits);
    t.method("Hit", &Recorder::Hit);
    t.method<float>("Flinch", &Recorder::Flinch);
}
