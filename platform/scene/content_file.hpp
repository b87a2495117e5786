#pragma once
// Reading content files (scenes, templates, the content index, the sound index). Every file-system
// failure and every malformed or too deeply nested document comes back as an error that names the
// file; nothing here throws.
#include <cstdint>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace ape {

// Documents nested deeper than this (arrays and objects counted together) are refused as they are
// parsed, so no recursive walk ever sees one.
inline constexpr int kMaxDocumentDepth = 256;
// Larger files are refused: nothing the game ships comes near it, and /dev/zero never ends.
inline constexpr std::uintmax_t kMaxContentFileBytes = 64u << 20;

// Reads a regular file whole. False with *error "FILE: cannot read the file: why".
bool readContentFile(const std::filesystem::path& file, std::string* text, std::string* error);

// Parses JSON text (comments allowed). False with *error "SOURCE: malformed JSON: ..." or
// "SOURCE: nested N deep, deeper than the limit of 256".
bool parseContentJson(std::string_view text, const std::string& source, nlohmann::json& out,
                      std::string* error);

// Both of the above.
bool readContentJson(const std::filesystem::path& file, nlohmann::json& out, std::string* error);

// The file's path with every link and "." or ".." resolved as far as the file system allows (the
// form that tells two names of one file apart); false with *error set when the path cannot be
// resolved (a name too long, a link loop).
bool contentPathKey(const std::filesystem::path& file, std::string* key, std::string* error);

} // namespace ape
