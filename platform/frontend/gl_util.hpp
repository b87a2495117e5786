#pragma once
// Small OpenGL helpers: shader programs and uniform setters. Include <epoxy/gl.h> first, never
// SDL's own GL header.
#include <epoxy/gl.h>

#include "platform/core/types.hpp"

#include <string>

namespace ape::gl {

// Compiles and links a program; 0 with *error set on failure.
GLuint program(const char* vertex, const char* fragment, std::string* error);

inline void uniform(GLuint prog, const char* name, const Mat4& m) {
    glUniformMatrix4fv(glGetUniformLocation(prog, name), 1, GL_FALSE, &m[0][0]);
}
inline void uniform(GLuint prog, const char* name, Vec3 v) {
    glUniform3f(glGetUniformLocation(prog, name), v.x, v.y, v.z);
}
inline void uniform(GLuint prog, const char* name, Vec4 v) {
    glUniform4f(glGetUniformLocation(prog, name), v.x, v.y, v.z, v.w);
}
inline void uniform(GLuint prog, const char* name, float f) {
    glUniform1f(glGetUniformLocation(prog, name), f);
}
inline void uniform(GLuint prog, const char* name, int i) {
    glUniform1i(glGetUniformLocation(prog, name), i);
}
inline Vec3 rgb(Colour c) {
    return {c.r, c.g, c.b};
}

} // namespace ape::gl
