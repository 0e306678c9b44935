/*
 * Compiles a vertex and a fragment shader, links them into one GL program and finds its uniforms
 * by name. A GL context must be current throughout, and Build must succeed before Location is
 * called. Failures return false with GL's log in `error`.
 */
#include "engine/render/internal/GlProgram.h"

#include <vector>

namespace engine::gl {

namespace {
GLuint Compile(GLenum kind, const char* source, std::string& error) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // A length of 0 means no log; the single zeroed char then still reads as an empty string.
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

bool GlProgram::Build(const char* vs, const char* fs, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return false;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        // Not attached to a program yet, so nothing else would free it.
        glDeleteShader(v);
        return false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, v);
    glAttachShader(id_, f);
    glLinkProgram(id_);
    // Attached shaders are only flagged here; GL frees them along with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        glGetProgramInfoLog(id_, len, nullptr, log.data());
        error = std::string("link: ") + log.data();
        glDeleteProgram(id_);
        // Keeps the destructor from deleting the program again.
        id_ = 0;
        return false;
    }
    return true;
}

GLint GlProgram::Location(const char* name) {
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    GLint loc = glGetUniformLocation(id_, name);
    // A name that is not an active uniform gives -1, which is cached too; glUniform calls ignore
    // that location.
    locations_.emplace(name, loc);
    return loc;
}

}  // namespace engine::gl
