/*
 * Resolves every OpenGL entry point the output draws with through the host's loader. It reports
 * whether the required set is complete, and keeps the three vertex-array functions only when all
 * of them resolve.
 */
#include "gl_functions.h"

namespace videooutput {

bool GlFunctions::load(SteloGlGetProcAddress getProcAddress) {
    bool complete = true;
#define VIDEOOUTPUT_GL_LOAD(type, name)                                                                      \
    name = reinterpret_cast<type>(getProcAddress(#name));                                                    \
    complete = complete && name != nullptr;
    // Each listed function is looked up by its own name. One null makes the result false, but the
    // remaining lookups still run.
    VIDEOOUTPUT_GL_FUNCTIONS(VIDEOOUTPUT_GL_LOAD)
#undef VIDEOOUTPUT_GL_LOAD
    glGenVertexArrays = reinterpret_cast<PFNGLGENVERTEXARRAYSPROC>(getProcAddress("glGenVertexArrays"));
    glBindVertexArray = reinterpret_cast<PFNGLBINDVERTEXARRAYPROC>(getProcAddress("glBindVertexArray"));
    glDeleteVertexArrays =
        reinterpret_cast<PFNGLDELETEVERTEXARRAYSPROC>(getProcAddress("glDeleteVertexArrays"));
    // The vertex-array trio is kept all or none, so testing any one member is enough. Its absence
    // never changes the returned value.
    if (glGenVertexArrays == nullptr || glBindVertexArray == nullptr || glDeleteVertexArrays == nullptr) {
        glGenVertexArrays = nullptr;
        glBindVertexArray = nullptr;
        glDeleteVertexArrays = nullptr;
    }
    return complete;
}

} // namespace videooutput
