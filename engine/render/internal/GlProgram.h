/*
 * Owns one GL program id and forwards typed values to its uniforms. The setters resolve the name
 * through Location and then call glUniform*, which writes to the program currently in use, so
 * Use() must come before them.
 */
#pragma once
#include <epoxy/gl.h>

#include <string>
#include <unordered_map>

#include "engine/core/math/Color.h"
#include "engine/core/math/Matrix4x4.h"
#include "engine/core/math/Vector3.h"

namespace engine::gl {

// A linked shader program with its uniform locations looked up once by name.
class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // False with the compiler's or linker's message.
    bool Build(const char* vertexSource, const char* fragmentSource, std::string& error);
    void Use() const { glUseProgram(id_); }
    GLuint id() const { return id_; }

    GLint Location(const char* name);
    void Set(const char* name, int v) { glUniform1i(Location(name), v); }
    void Set(const char* name, float v) { glUniform1f(Location(name), v); }
    void Set(const char* name, Vector3 v) { glUniform3f(Location(name), v.x, v.y, v.z); }
    void Set(const char* name, const Color& c) { glUniform4f(Location(name), c.r, c.g, c.b, c.a); }
    // GL_FALSE makes GL read the sixteen floats column by column, so data() must hold them in that
    // order.
    void Set(const char* name, const Matrix4x4& m) { glUniformMatrix4fv(Location(name), 1, GL_FALSE, m.data()); }
    // For vec3 uniforms: the Color overload of Set sends four floats and fits only a vec4.
    void SetRgb(const char* name, const Color& c) { glUniform3f(Location(name), c.r, c.g, c.b); }
    void SetMat3(const char* name, const float* m) { glUniformMatrix3fv(Location(name), 1, GL_FALSE, m); }

private:
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint> locations_;
};

}  // namespace engine::gl
