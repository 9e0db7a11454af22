/*
 * Turns libmpv's video into a texture for the host's frame, on the host's OpenGL context. init
 * makes libmpv's render context, the filter or copy program and the quad. Each draw renders a new
 * libmpv frame into m_video, runs the side-by-side program into m_sideBySide when the transpose
 * attributes are active, then runs the filter into m_output. The video's size and the playing item
 * come from the CoreWatch, read without waiting on the core. destroy releases everything, and also
 * runs after a failed init.
 */
#include "frame_renderer.h"

#include <mpv/render_gl.h>

#include <array>

namespace videooutput {
namespace {

// The quad's corners run from -1 to 1, which this maps to texture coordinates 0 to 1, so each pass
// samples its whole source.
const char *const kVertexShader = R"(#version 120
attribute vec2 position;
varying vec2 texCoord;
void main() {
    texCoord = position * 0.5 + 0.5;
    gl_Position = vec4(position, 0.0, 1.0);
}
)";

// Used when the application gave no filter, or one that does not build: the frame as it is.
const char *const kCopyShader = R"(#version 120
uniform sampler2D tex;
varying vec2 texCoord;
void main() {
    gl_FragColor = texture2D(tex, texCoord);
}
)";

// The stand-in for the depth engine's per-frame step: each half of the output is the whole frame
// squeezed to half width, the left eye's picture moved left and the right eye's moved right by
// `shift` of the eye's width, so the flat picture sits a little behind the screen.
const char *const kTransposeShader = R"(#version 120
uniform sampler2D tex;
uniform float shift;
varying vec2 texCoord;
void main() {
    bool right = texCoord.x >= 0.5;
    float x = right ? texCoord.x * 2.0 - 1.0 : texCoord.x * 2.0;
    x += right ? -0.5 * shift : 0.5 * shift;
    if (x < 0.0 || x > 1.0) {
        gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0);
    } else {
        gl_FragColor = texture2D(tex, vec2(x, texCoord.y));
    }
}
)";

// Adapts libmpv's lookup callback to the host's: context is the address of m_getProcAddress, set
// by init.
void *resolve(void *context, const char *name) {
    return (*static_cast<SteloGlGetProcAddress *>(context))(name);
}

} // namespace

FrameRenderer::FrameRenderer(const stelo::media::MpvFunctions &mpv, mpv_handle *client,
                             const CoreWatch &watch, std::string fragmentGlsl, int width, int height)
    : m_mpv(mpv)
    , m_client(client)
    , m_watch(watch)
    , m_fragmentGlsl(std::move(fragmentGlsl))
    , m_width(width)
    , m_height(height) {}

bool FrameRenderer::init(SteloGlGetProcAddress getProcAddress, UpdateCallback onUpdate, void *updateData,
                         std::string &error) {
    if (!m_gl.load(getProcAddress)) {
        error = "the context lacks OpenGL 2.1 functions";
        return false;
    }
    // Stored in the object rather than taken from the parameter, so the address given to libmpv
    // stays valid as long as this renderer.
    m_getProcAddress = getProcAddress;
    mpv_opengl_init_params glInit{&resolve, &m_getProcAddress};
    std::array<mpv_render_param, 3> params{{
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    }};
    const int created = m_mpv.mpv_render_context_create(&m_context, m_client, params.data());
    if (created < 0) {
        m_context = nullptr;
        error = std::string("libmpv's renderer: ") + m_mpv.mpv_error_string(created);
        return false;
    }
    m_mpv.mpv_render_context_set_update_callback(m_context, onUpdate, updateData);

    // Each program built here is compiled while the host's frame waits: the copy only stands in for
    // a missing or broken filter, and the 2D-to-3D program waits for the first frame that asks.
    if (!m_fragmentGlsl.empty()) {
        m_filter = buildProgram(m_fragmentGlsl, error);
    }
    // m_filter is still 0 both when no filter was given and when it did not build; only then is
    // the copy made.
    if (m_filter == 0) {
        m_copy = buildProgram(kCopyShader, error);
        if (m_copy == 0) {
            destroy();
            return false;
        }
    }
    const std::array<GLfloat, 8> corners{-1, -1, 1, -1, -1, 1, 1, 1};
    if (m_gl.glGenVertexArrays != nullptr) {
        m_gl.glGenVertexArrays(1, &m_vertexArray);
    }
    m_gl.glGenBuffers(1, &m_quad);
    m_gl.glBindBuffer(GL_ARRAY_BUFFER, m_quad);
    m_gl.glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners.data(), GL_STATIC_DRAW);
    m_gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    // m_output keeps the size given at construction, so the filter pass draws at that size
    // whatever the video's is.
    return ensureTarget(m_output, m_width, m_height);
}

bool FrameRenderer::draw(const FilterUniforms &uniforms, const TransposeAttributes &transpose,
                         uint64_t attributesSerial, SteloGlFrame *frame, std::string &error) {
    // Picks up an item change first, so the previous item's picture is not handed out for the new
    // one.
    followItem();
    // m_frameWaiting stays set across calls until a frame is rendered or skipped, so a frame that
    // comes while the size is unknown is drawn later.
    if ((m_mpv.mpv_render_context_update(m_context) & MPV_RENDER_UPDATE_FRAME) != 0) {
        m_frameWaiting = true;
    }
    // At an item's start, a frame that only redraws the last one would show the old item's
    // picture, so it is skipped.
    if (m_frameWaiting && m_itemStarting && nextFrameRepeats()) {
        skipFrame();
        m_frameWaiting = false;
    }
    const bool newVideo = m_frameWaiting && renderVideo();
    if (newVideo) {
        m_frameWaiting = false;
    }
    // False right after init and after each item change, until renderVideo succeeds.
    if (!m_hasVideo) {
        return false;
    }
    // The passes run only for a new frame or changed attributes; otherwise the same texture and
    // serial go out again.
    if (newVideo || attributesSerial != m_drawnAttributes) {
        const Target *source = &m_video;
        // Built on the first frame that asks; on failure draw returns false with the message in
        // error, and retries on the next call.
        if (transpose.active() && m_transpose == 0) {
            m_transpose = buildProgram(kTransposeShader, error);
            if (m_transpose == 0) {
                return false;
            }
        }
        // If m_sideBySide cannot be made, the filter reads m_video directly and the frame goes out
        // without the side-by-side step.
        if (transpose.active() && ensureTarget(m_sideBySide, m_video.width, m_video.height)) {
            m_gl.glUseProgram(m_transpose);
            // With eyeShift 0.1, an output pixel at x 0.25 of the left half samples the frame at
            // 0.55, one at 0.75 samples 0.45, and samples beyond 0 to 1 come out black.
            m_gl.glUniform1f(m_gl.glGetUniformLocation(m_transpose, "shift"),
                             static_cast<float>(transpose.eyeShift()));
            drawPass(m_transpose, m_video, m_sideBySide);
            source = &m_sideBySide;
        }
        const GLuint filter = m_filter != 0 ? m_filter : m_copy;
        m_gl.glUseProgram(filter);
        // A uniform the program lacks, as with the copy shader, has location -1, and OpenGL
        // ignores values set there.
        m_gl.glUniform1f(m_gl.glGetUniformLocation(filter, "scaleX"), uniforms.scaleX);
        m_gl.glUniform1f(m_gl.glGetUniformLocation(filter, "scaleY"), uniforms.scaleY);
        m_gl.glUniform1f(m_gl.glGetUniformLocation(filter, "edgeX"), uniforms.edgeX);
        m_gl.glUniform1f(m_gl.glGetUniformLocation(filter, "translateX"), uniforms.translateX);
        m_gl.glUniform1f(m_gl.glGetUniformLocation(filter, "translateY"), uniforms.translateY);
        drawPass(filter, *source, m_output);
        m_drawnAttributes = attributesSerial;
        // m_serial rises only when m_output was redrawn, so equal serials mean the same picture.
        ++m_serial;
    }
    *frame = {m_output.texture, static_cast<uint32_t>(m_output.width), static_cast<uint32_t>(m_output.height),
              m_serial};
    return true;
}

// On a change of the watch's counter the picture is hidden until the new item's first frame is
// rendered.
void FrameRenderer::followItem() {
    const uint64_t item = m_watch.item();
    if (item == m_item) {
        return;
    }
    m_item = item;
    m_hasVideo = false;
    m_itemStarting = true;
}

// True when libmpv reports the next frame is to be presented and is only a redraw of the one
// before; false also when the query fails.
bool FrameRenderer::nextFrameRepeats() {
    mpv_render_frame_info info{};
    if (m_mpv.mpv_render_context_get_info(m_context, {MPV_RENDER_PARAM_NEXT_FRAME_INFO, &info}) < 0) {
        return false;
    }
    const uint64_t repeated = MPV_RENDER_FRAME_INFO_PRESENT | MPV_RENDER_FRAME_INFO_REDRAW;
    return (info.flags & repeated) == repeated;
}

void FrameRenderer::skipFrame() {
    int skip = 1;
    std::array<mpv_render_param, 2> params{{
        {MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    }};
    m_mpv.mpv_render_context_render(m_context, params.data());
}

// Renders into m_video at the display size the watch reports; while that is 0 × 0 or the target
// cannot be made, nothing is rendered.
bool FrameRenderer::renderVideo() {
    const CoreWatch::Size size = m_watch.size();
    if (size.width <= 0 || size.height <= 0 || !ensureTarget(m_video, size.width, size.height)) {
        return false;
    }
    mpv_opengl_fbo target{static_cast<int>(m_video.framebuffer), m_video.width, m_video.height, 0};
    int flipY = 0;
    std::array<mpv_render_param, 3> params{{
        {MPV_RENDER_PARAM_OPENGL_FBO, &target},
        {MPV_RENDER_PARAM_FLIP_Y, &flipY},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    }};
    if (m_mpv.mpv_render_context_render(m_context, params.data()) < 0) {
        return false;
    }
    m_hasVideo = true;
    m_itemStarting = false;
    return true;
}

// Reuses the target when its size is unchanged; otherwise it replaces texture and framebuffer, and
// on failure leaves the target empty.
bool FrameRenderer::ensureTarget(Target &target, int width, int height) {
    if (target.framebuffer != 0 && target.width == width && target.height == height) {
        return true;
    }
    releaseTarget(target);
    m_gl.glGenTextures(1, &target.texture);
    m_gl.glBindTexture(GL_TEXTURE_2D, target.texture);
    m_gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    m_gl.glBindTexture(GL_TEXTURE_2D, 0);
    m_gl.glGenFramebuffers(1, &target.framebuffer);
    m_gl.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    m_gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
    const bool complete = m_gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        m_gl.glClearColor(0, 0, 0, 1);
        m_gl.glClear(GL_COLOR_BUFFER_BIT);
    }
    m_gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    target.width = width;
    target.height = height;
    if (!complete) {
        releaseTarget(target);
    }
    return complete;
}

// Resetting to {} makes framebuffer 0 the mark of a target with nothing allocated, which
// ensureTarget checks.
void FrameRenderer::releaseTarget(Target &target) {
    if (target.framebuffer != 0) {
        m_gl.glDeleteFramebuffers(1, &target.framebuffer);
    }
    if (target.texture != 0) {
        m_gl.glDeleteTextures(1, &target.texture);
    }
    target = {};
}

// Compiles the shared vertex shader and the given fragment source and links them; returns 0, with
// the log cut to 1024 characters in error, when a step fails.
GLuint FrameRenderer::buildProgram(const std::string &fragment, std::string &error) {
    const auto compile = [this, &error](GLenum kind, const char *source) -> GLuint {
        const GLuint shader = m_gl.glCreateShader(kind);
        m_gl.glShaderSource(shader, 1, &source, nullptr);
        m_gl.glCompileShader(shader);
        GLint ok = 0;
        m_gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (ok == 0) {
            std::array<char, 1024> log{};
            m_gl.glGetShaderInfoLog(shader, log.size(), nullptr, log.data());
            error = std::string("shader: ") + log.data();
            m_gl.glDeleteShader(shader);
            return 0;
        }
        return shader;
    };
    const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint pixel = compile(GL_FRAGMENT_SHADER, fragment.c_str());
    GLuint program = 0;
    if (vertex != 0 && pixel != 0) {
        program = m_gl.glCreateProgram();
        m_gl.glAttachShader(program, vertex);
        m_gl.glAttachShader(program, pixel);
        // Attribute 0 is bound to position before linking, as OpenGL applies such bindings only at
        // link time.
        m_gl.glBindAttribLocation(program, 0, "position");
        m_gl.glLinkProgram(program);
        GLint ok = 0;
        m_gl.glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok == 0) {
            std::array<char, 1024> log{};
            m_gl.glGetProgramInfoLog(program, log.size(), nullptr, log.data());
            error = std::string("program: ") + log.data();
            m_gl.glDeleteProgram(program);
            program = 0;
        } else {
            m_gl.glUseProgram(program);
            // tex is set once to texture unit 0, the unit drawPass binds its source to.
            m_gl.glUniform1i(m_gl.glGetUniformLocation(program, "tex"), 0);
            m_gl.glUseProgram(0);
        }
    }
    if (vertex != 0) {
        m_gl.glDeleteShader(vertex);
    }
    if (pixel != 0) {
        m_gl.glDeleteShader(pixel);
    }
    return program;
}

// Draws the quad into target's whole framebuffer, sampling source's texture, and unbinds what it
// bound afterwards.
void FrameRenderer::drawPass(GLuint program, const Target &source, const Target &target) {
    m_gl.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    m_gl.glViewport(0, 0, target.width, target.height);
    // The context may arrive with blending, scissor, depth, stencil or culling on, any of which
    // would alter or clip the pass.
    m_gl.glDisable(GL_BLEND);
    m_gl.glDisable(GL_SCISSOR_TEST);
    m_gl.glDisable(GL_DEPTH_TEST);
    m_gl.glDisable(GL_STENCIL_TEST);
    m_gl.glDisable(GL_CULL_FACE);
    if (m_vertexArray != 0) {
        m_gl.glBindVertexArray(m_vertexArray);
    }
    m_gl.glUseProgram(program);
    m_gl.glActiveTexture(GL_TEXTURE0);
    m_gl.glBindTexture(GL_TEXTURE_2D, source.texture);
    m_gl.glBindBuffer(GL_ARRAY_BUFFER, m_quad);
    m_gl.glEnableVertexAttribArray(0);
    m_gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    m_gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    m_gl.glDisableVertexAttribArray(0);
    m_gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_gl.glBindTexture(GL_TEXTURE_2D, 0);
    m_gl.glUseProgram(0);
    if (m_vertexArray != 0) {
        m_gl.glBindVertexArray(0);
    }
    m_gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Each handle is checked and zeroed, so a second call after the first does nothing more.
void FrameRenderer::destroy() {
    if (m_context != nullptr) {
        m_mpv.mpv_render_context_free(m_context);
        m_context = nullptr;
    }
    m_hasVideo = false;
    m_frameWaiting = false;
    m_drawnAttributes = UINT64_MAX;
    releaseTarget(m_video);
    releaseTarget(m_sideBySide);
    releaseTarget(m_output);
    for (GLuint *program : {&m_filter, &m_copy, &m_transpose}) {
        if (*program != 0) {
            m_gl.glDeleteProgram(*program);
            *program = 0;
        }
    }
    if (m_quad != 0) {
        m_gl.glDeleteBuffers(1, &m_quad);
        m_quad = 0;
    }
    if (m_vertexArray != 0) {
        m_gl.glDeleteVertexArrays(1, &m_vertexArray);
        m_vertexArray = 0;
    }
}

} // namespace videooutput
