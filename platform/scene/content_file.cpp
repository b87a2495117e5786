/*
 * Reads content files whole and parses them as JSON, turning failures into messages that begin
 * with the file or source name. readContentJson chains the two steps: the size limit applies
 * before memory is taken, the depth limit during parsing. contentPathKey stands apart and gives a
 * path one spelling, so that callers can compare files.
 */
#include "platform/scene/content_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

namespace ape {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {
// Lets a caller report and return in one statement; a null error just drops the message.
bool fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}
} // namespace

bool readContentFile(const fs::path& file, std::string* text, std::string* error) {
    const std::string cannot = file.string() + ": cannot read the file: ";
    std::error_code ec;
    fs::file_status st = fs::status(file, ec);
    if (ec) return fail(error, cannot + ec.message());
    if (fs::is_directory(st)) return fail(error, cannot + "it is a folder");
    if (!fs::is_regular_file(st)) return fail(error, cannot + "it is not a regular file");
    std::uintmax_t size = fs::file_size(file, ec);
    if (ec) return fail(error, cannot + ec.message());
    // Tested before the buffer is allocated. A file of exactly 64 MiB still passes.
    if (size > kMaxContentFileBytes)
        return fail(error,
                    cannot + "it is larger than " + std::to_string(kMaxContentFileBytes >> 20) + " MiB");
    // Binary mode keeps the byte count equal to file_size, which the gcount comparison below
    // relies on.
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail(error, cannot + std::strerror(errno));
    std::string data(static_cast<std::size_t>(size), '\0');
    in.read(data.data(), static_cast<std::streamsize>(size));
    if (in.bad() || static_cast<std::uintmax_t>(in.gcount()) != size)
        return fail(error, cannot + "reading stopped early");
    *text = std::move(data);
    return true;
}

bool parseContentJson(std::string_view text, const std::string& source, json& out, std::string* error) {
    int deepest = 0;
    // The parser itself keeps its own stack; what lies below the limit is dropped as it is read,
    // so the refused document never exists as a tree.
    auto depthCheck = [&deepest](int depth, json::parse_event_t event, json&) {
        if (event != json::parse_event_t::object_start && event != json::parse_event_t::array_start)
            return true;
        // The outermost container starts at depth 0, so its level is depth + 1. With 257 nested
        // arrays the last starts at depth 256: deepest becomes 257 and the callback drops that
        // array.
        deepest = std::max(deepest, depth + 1);
        return depth < kMaxDocumentDepth;
    };
    try {
        out = json::parse(text, depthCheck, true, true);
    } catch (const json::exception& e) {
        out = json();
        return fail(error, source + ": malformed JSON: " + e.what());
    }
    if (deepest > kMaxDocumentDepth) {
        out = json();
        return fail(error, source + ": nested " + std::to_string(deepest) +
                               " deep, deeper than the limit of " + std::to_string(kMaxDocumentDepth));
    }
    return true;
}

bool readContentJson(const fs::path& file, json& out, std::string* error) {
    std::string text;
    return readContentFile(file, &text, error) && parseContentJson(text, file.string(), out, error);
}

bool contentPathKey(const fs::path& file, std::string* key, std::string* error) {
    std::error_code ec;
    // weakly_canonical accepts a path whose tail does not exist, so a missing file still gets a
    // key and fails later, when it is read.
    fs::path p = fs::weakly_canonical(file, ec);
    if (ec) return fail(error, file.string() + ": cannot read the file: " + ec.message());
    *key = p.string();
    return true;
}

} // namespace ape
