#pragma once

// The render-thread half of an output: libmpv's OpenGL renderer draws the video frame into a
// frame buffer, the 2D-to-3D step turns it into a side-by-side frame when asked, and the
// application's fragment filter fits it into the output texture. Everything here runs on the
// host's render thread with its context current, and calls only libmpv's render API: the video's
// size, and which item plays, come from the output's core watch.

#include "core_watch.h"
#include "gl_functions.h"
#include "output_attributes.h"

#include "media/mpv_library.h"

#include <cstdint>
#include <string>

namespace videooutput {

class FrameRenderer {
public:
    using UpdateCallback = void (*)(void *data);

    FrameRenderer(const stelo::media::MpvFunctions &mpv, mpv_handle *client, const CoreWatch &watch,
                  std::string fragmentGlsl, int width, int height);
    FrameRenderer(const FrameRenderer &) = delete;
    FrameRenderer &operator=(const FrameRenderer &) = delete;

    // Sets up libmpv's renderer and the GL objects; onUpdate is called on libmpv's threads when a
    // new frame waits. False (with the reason) when something is missing.
    bool init(SteloGlGetProcAddress getProcAddress, UpdateCallback onUpdate, void *updateData,
              std::string &error);
    bool initialised() const { return m_context != nullptr; }
    // Draws when a new frame waits or the attributes changed since the last draw; false while
    // the playing item has had no frame yet (nothing of an item before it is shown), and false
    // with the reason when the 2D-to-3D program, built for the first frame that asks for the
    // step, does not build.
    bool draw(const FilterUniforms &uniforms, const TransposeAttributes &transpose, uint64_t attributesSerial,
              SteloGlFrame *frame, std::string &error);
    // Frees libmpv's renderer and the GL objects (context current, the one init had); init may
    // follow in another context.
    void destroy();
    // Frames libmpv has handed over and this renderer has drawn.
    uint64_t framesDrawn() const { return m_serial; }

private:
    struct Target {
        GLuint framebuffer = 0;
        GLuint texture = 0;
        int width = 0;
        int height = 0;
    };

    // Drops the picture when the core watch says another item plays now.
    void followItem();
    // The waiting frame repeats the picture libmpv showed last.
    bool nextFrameRepeats();
    // Takes the waiting frame from libmpv without drawing it.
    void skipFrame();
    bool renderVideo();
    bool ensureTarget(Target &target, int width, int height);
    void releaseTarget(Target &target);
    GLuint buildProgram(const std::string &fragment, std::string &error);
    void drawPass(GLuint program, const Target &source, const Target &target);

    const stelo::media::MpvFunctions &m_mpv;
    mpv_handle *m_client;
    const CoreWatch &m_watch;
    std::string m_fragmentGlsl;
    int m_width;
    int m_height;
    GlFunctions m_gl;
    SteloGlGetProcAddress m_getProcAddress = nullptr;
    mpv_render_context *m_context = nullptr;
    GLuint m_filter = 0;
    GLuint m_copy = 0;
    GLuint m_transpose = 0;
    GLuint m_quad = 0;
    GLuint m_vertexArray = 0;
    Target m_video;
    Target m_sideBySide;
    Target m_output;
    bool m_hasVideo = false;
    // The core watch's item that the picture belongs to.
    uint64_t m_item = 0;
    // The item changed and none of its frames has been drawn: until one is, a frame that repeats
    // libmpv's last picture shows the item before.
    bool m_itemStarting = false;
    // libmpv said a frame waits, and it has not been drawn yet (its size may not be known yet).
    bool m_frameWaiting = false;
    uint64_t m_drawnAttributes = UINT64_MAX;
    uint64_t m_serial = 0;
};

} // namespace videooutput
