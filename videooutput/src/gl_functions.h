/*
 * Declares the table of OpenGL function pointers the output uses, filled at run time from the host
 * context's loader. A single X-macro list names each required function with its pointer type. The
 * struct expands that list into null-initialised members, and load in gl_functions.cpp expands it
 * again into lookups, so one entry in the list adds both the member and its lookup. Three
 * vertex-array functions sit outside the list as optional members that load handles separately.
 */
#pragma once

// The OpenGL functions the output draws with, resolved from the host's context: the plugin links
// no GL library, so it uses exactly the context the host renders with.

#include "engine/plugin_abi.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace videooutput {

// Each entry is X(pointer type, name), and the name is also the string handed to the loader, so it
// must be the exact GL symbol. Functions declared by GL/gl.h take their type from decltype of the
// global declaration, written with :: because the struct's members of the same name would
// otherwise be found first. Later functions use the PFN typedefs from GL/glext.h. The macro passed
// as X receives every entry in list order.
#define VIDEOOUTPUT_GL_FUNCTIONS(X)                                                                          \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                                                           \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                                                           \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)                                                 \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)                                             \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)                                                     \
    X(decltype(&::glGenTextures), glGenTextures)                                                             \
    X(decltype(&::glBindTexture), glBindTexture)                                                             \
    X(decltype(&::glTexImage2D), glTexImage2D)                                                               \
    X(decltype(&::glTexParameteri), glTexParameteri)                                                         \
    X(decltype(&::glDeleteTextures), glDeleteTextures)                                                       \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                                                               \
    X(PFNGLCREATESHADERPROC, glCreateShader)                                                                 \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                                                                 \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                                                               \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                                                   \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                                                         \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                                                                 \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                                                               \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                                                                 \
    X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)                                                     \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                                                   \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                                                 \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                                                       \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                                                               \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                                                                     \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                                                     \
    X(PFNGLUNIFORM1FPROC, glUniform1f)                                                                       \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                                                                       \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                                                                     \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                                                                     \
    X(PFNGLBUFFERDATAPROC, glBufferData)                                                                     \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                                                               \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                                                   \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)                                           \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, glDisableVertexAttribArray)                                         \
    X(decltype(&::glDrawArrays), glDrawArrays)                                                               \
    X(decltype(&::glViewport), glViewport)                                                                   \
    X(decltype(&::glDisable), glDisable)                                                                     \
    X(decltype(&::glClearColor), glClearColor)                                                               \
    X(decltype(&::glClear), glClear)

// Every member starts null. After load returns true, each listed member is non-null, while the
// vertex-array members may still be null and have to be checked before use.
struct GlFunctions {
// Inside the struct these members hide the global GL declarations of the same names, so code
// calling through an instance always goes through the resolved pointers.
#define VIDEOOUTPUT_GL_MEMBER(type, name) type name = nullptr;
    VIDEOOUTPUT_GL_FUNCTIONS(VIDEOOUTPUT_GL_MEMBER)
#undef VIDEOOUTPUT_GL_MEMBER
    // Optional: a core profile needs a vertex array, a compatibility one has a default.
    PFNGLGENVERTEXARRAYSPROC glGenVertexArrays = nullptr;
    // load either sets all three of these members or clears all three, so a null check on any one
    // of them tells whether vertex arrays are available.
    PFNGLBINDVERTEXARRAYPROC glBindVertexArray = nullptr;
    PFNGLDELETEVERTEXARRAYSPROC glDeleteVertexArrays = nullptr;

    // False when a required function is missing.
    bool load(SteloGlGetProcAddress getProcAddress);
};

} // namespace videooutput
