#pragma once
// A script as the runner holds it once read: commands with their checked arguments and the
// expectations they test. Inside the runner only.
#include "platform/log/log.hpp"
#include "platform/runner/runner.hpp"
#include "platform/runner/syntax.hpp"

#include <string>
#include <vector>

namespace ape {

struct ScriptRunner::Expectation {
    enum class Type {
        Log,
        NoLog,
        Active,
        Text,
        Value,
        StoreInt,
        StoreString,
        StoreAbsent,
        Scene,
        TimeScale,
        Exists,
        Missing,
        Travelled
    };
    Type type = Type::Log;
    std::string ref;  // REF, or REF.FIELD for Value
    std::string text; // log text, label text, store key, scene name
    std::string op = "=";
    script::Token value;
    bool flag = false;
    float a = 0, b = 0;
    int i = 0;
    std::string source; // the expectation as written
};

struct ScriptRunner::Command {
    using Run = bool (*)(ScriptRunner&, const Command&, std::string* failure);
    int line = 0;
    std::string name;
    std::vector<script::Token> args;
    Run run = nullptr; // what the command's entry in the table does
    Expectation expect;
    float seconds = 0;
    int count = 0;
    std::vector<float> numbers; // a point, a position, a distance, an axis value
    std::string source;
};

// The log lines since the script began, for `expect log`.
struct ScriptRunner::Capture {
    LogCapture log;
};

namespace script {

// Tokens t[from, to) as an expectation: "log \"TEXT\"", "value REF.FIELD > 3", ...
bool parseExpectation(const std::vector<Token>& t, std::size_t from, std::size_t to,
                      ScriptRunner::Expectation& e, std::string* error);

} // namespace script

} // namespace ape
