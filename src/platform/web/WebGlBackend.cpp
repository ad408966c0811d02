/*
 * Turns a draw list into WebGL 1 draw calls with one shader program, one vertex buffer and one
 * index buffer that are refilled for each batch. The constructor makes the context and
 * createObjects fills it; a nonzero program_ is what ok() reports, and render and readPixels do
 * nothing without it. Textures are cached by id, uploaded when first drawn or changed, and dropped
 * after long disuse. When the context goes, lost() forgets the GL names, and restored() builds
 * them again on the same context handle. Pixels have to be read back right after render, before
 * control returns to the browser.
 */
#include "platform/web/WebGlBackend.h"

#include <GLES2/gl2.h>
#include <emscripten/html5.h>

#include <algorithm>

#include "engine/Log.h"

namespace platform {

using engine::render::Vertex;

namespace {

// Turns pixel positions counted from the top left into clip space, where y points up. On an 800 by
// 600 list (0, 0) becomes (-1, 1), (400, 300) becomes (0, 0) and (800, 600) becomes (1, -1).
const char* kVertexShader = R"(
attribute vec2 aPos;
attribute vec4 aColor;
attribute vec2 aUv;
uniform vec2 uSize;
varying vec4 vColor;
varying vec2 vUv;
void main() {
    vColor = aColor;
    vUv = aUv;
    gl_Position = vec4(aPos.x / uSize.x * 2.0 - 1.0, 1.0 - aPos.y / uSize.y * 2.0, 0.0, 1.0);
}
)";

const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D uTex;
varying vec4 vColor;
varying vec2 vUv;
void main() { gl_FragColor = texture2D(uTex, vUv) * vColor; }
)";

// Returns 0 on failure with the compiler's log in why, which is left as it was on success; the
// caller owns the returned shader.
GLuint compile(GLenum kind, const char* source, std::string& why) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {0};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        why = std::string("shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

WebGlBackend::WebGlBackend(const char* canvasSelector) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_FALSE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_FALSE;  // shapes carry their own one-pixel fringe
    attrs.premultipliedAlpha = EM_FALSE;
    // The browser may discard the drawn picture once it has shown it, which is why readPixels must
    // follow render within the same callback.
    attrs.preserveDrawingBuffer = EM_FALSE;
    attrs.enableExtensionsByDefault = EM_TRUE;
    attrs.majorVersion = 1;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(canvasSelector, &attrs);
    // context_ stays 0 here, so ok() is false and the destructor has nothing to release.
    if (ctx <= 0) {
        failure_ = "this browser cannot draw with WebGL";
        return;
    }
    context_ = int(ctx);
    emscripten_webgl_make_context_current(ctx);
    createObjects();
}

// The names are zeroed without being deleted, as they died with the context; clearing the cache
// makes textureFor upload each texture again. context_ is kept because restored() needs the
// handle.
void WebGlBackend::lost() {
    // Every GL object went with the context; nothing is drawn until it is back.
    lost_ = true;
    textures_.clear();
    program_ = vbo_ = ibo_ = white_ = 0;
}

bool WebGlBackend::restored() {
    lost_ = false;
    failure_.clear();
    emscripten_webgl_make_context_current(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(context_));
    createObjects();
    if (!ok()) engine::print("render: the WebGL context came back unusable: " + failure_);
    return ok();
}

// Needs the context to be current. program_ is set only after a successful link, so a failure on
// the way leaves ok() false and the reason in failure_.
void WebGlBackend::createObjects() {
    // WebGL 1 takes 32-bit indices only with this extension; render falls back to 16-bit ones
    // without it.
    uintIndices_ = emscripten_webgl_enable_extension(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(context_),
                                                     "OES_element_index_uint");
    std::string why;
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader, why);
    GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, kFragmentShader, why) : 0;
    if (!vs || !fs) {
        failure_ = why;
        return;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    // Locations bind only at the next link, so these come before glLinkProgram; render relies on
    // the numbers 0, 1 and 2.
    glBindAttribLocation(prog, 0, "aPos");
    glBindAttribLocation(prog, 1, "aColor");
    glBindAttribLocation(prog, 2, "aUv");
    glLinkProgram(prog);
    // The shaders are only marked for deletion here and live on while attached to the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &linked);
    if (!linked) {
        failure_ = "the shaders do not link";
        glDeleteProgram(prog);
        return;
    }
    program_ = prog;
    locSize_ = glGetUniformLocation(prog, "uSize");
    locTex_ = glGetUniformLocation(prog, "uTex");
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);

    // Untextured geometry samples a white pixel, so one shader serves both.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

WebGlBackend::~WebGlBackend() {
    if (!context_) return;
    for (auto& [id, e] : textures_) glDeleteTextures(1, &e.texture);
    if (white_) glDeleteTextures(1, &white_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (program_) glDeleteProgram(program_);
    emscripten_webgl_destroy_context(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(context_));
}

// Gives the GL texture for t, uploading it if its version or smoothing changed, or 0 when the
// pixels do not cover its size: a 64 by 64 texture needs 16384 bytes. render skips the batch on 0.
unsigned WebGlBackend::textureFor(const engine::render::Texture& t) {
    if (t.width <= 0 || t.height <= 0 || t.rgba.size() < size_t(t.width) * t.height * 4) return 0;
    Entry& e = textures_[t.id];
    // Marked before the early return, otherwise an unchanged texture in steady use would look idle
    // and be swept away.
    e.lastFrame = frame_;
    if (e.texture && e.version == t.version && e.smooth == t.smooth) return e.texture;
    if (!e.texture) glGenTextures(1, &e.texture);
    glBindTexture(GL_TEXTURE_2D, e.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Storage of the same size is overwritten in place; a new entry or a changed size needs
    // glTexImage2D to allocate it.
    if (e.width == t.width && e.height == t.height && e.version != 0)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, t.rgba.data());
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t.rgba.data());
    // WebGL 1 samples textures of any size only without mipmaps and with clamped edges.
    GLint filter = t.smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    e.version = t.version;
    e.width = t.width;
    e.height = t.height;
    e.smooth = t.smooth;
    return e.texture;
}

void WebGlBackend::render(const engine::render::DrawList& list) {
    if (!ok() || lost_) return;
    ++frame_;
    emscripten_webgl_make_context_current(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(context_));
    glViewport(0, 0, list.width, list.height);
    // glClear respects the scissor box, so the test must be off for the whole canvas to be
    // cleared.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(list.clearColor.r, list.clearColor.g, list.clearColor.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    glUseProgram(program_);
    glUniform2f(locSize_, float(list.width), float(list.height));
    glUniform1i(locTex_, 0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    // Straight alpha in, the canvas keeps opaque colour.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);

    for (const engine::render::Batch& b : list.batches()) {
        // The vectors are members so that their memory is reused from batch to batch; indices
        // start again from 0 for each batch.
        vertices_.clear();
        indices_.clear();
        for (size_t i = b.firstCmd; i < b.firstCmd + b.numCmds; ++i)
            engine::render::appendTransformed(list.commands[i], vertices_, indices_);
        if (indices_.empty()) continue;
        GLuint tex = white_;
        if (b.texture) {
            tex = textureFor(*b.texture);
            if (!tex) continue;
        }
        glBindTexture(GL_TEXTURE_2D, tex);
        // GL's scissor counts rows from the bottom.
        glScissor(b.clip.x, list.height - (b.clip.y + b.clip.h), std::max(0, b.clip.w),
                  std::max(0, b.clip.h));
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                     GL_STREAM_DRAW);
        // The pointers refer to the buffer bound to GL_ARRAY_BUFFER and take byte offsets into it.
        // Colours are normalized bytes, so 255 reaches the shader as 1.0.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, x)));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, r)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, u)));
        if (uintIndices_) {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices_.size() * sizeof(int)), indices_.data(),
                         GL_STREAM_DRAW);
            glDrawElements(GL_TRIANGLES, GLsizei(indices_.size()), GL_UNSIGNED_INT, nullptr);
        } else if (vertices_.size() <= 65535) {
            shortIndices_.assign(indices_.begin(), indices_.end());
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(shortIndices_.size() * 2), shortIndices_.data(),
                         GL_STREAM_DRAW);
            glDrawElements(GL_TRIANGLES, GLsizei(shortIndices_.size()), GL_UNSIGNED_SHORT, nullptr);
        } else {
            // Static, so the message comes once in the whole run rather than on each frame.
            static bool told = false;
            if (!told) engine::print("render: a batch too large for this browser's WebGL was left out");
            told = true;
        }
    }
    glDisable(GL_SCISSOR_TEST);

    // Forget textures not drawn for a minute (their owners are likely gone).
    if (frame_ % 600 == 0) {
        // Age is counted in rendered frames, so a still screen that draws nothing ages no texture.
        // One last used in frame 1000 survives the sweep at 4200 (3200 frames idle) and goes at
        // 4800 (3800).
        for (auto it = textures_.begin(); it != textures_.end();) {
            if (frame_ - it->second.lastFrame > 3600) {
                glDeleteTextures(1, &it->second.texture);
                // erase returns the next entry, so the loop must not advance the iterator again.
                it = textures_.erase(it);
            } else {
                ++it;
            }
        }
    }
}

bool WebGlBackend::readPixels(int width, int height, Pixels& out) {
    if (!ok() || lost_ || width <= 0 || height <= 0) return false;
    out.width = width;
    out.height = height;
    out.rgba.assign(size_t(width) * height * 4, 0);
    // RGBA rows are a multiple of four bytes, so GL's default pack alignment adds no padding and
    // the rows lie tightly in the vector.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    // GL's rows run bottom to top.
    std::vector<uint8_t> row(size_t(width) * 4);
    // Swaps rows from both ends towards the middle: with height 5 it swaps 0 with 4 and 1 with 3,
    // and row 2 stays where it is.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = &out.rgba[size_t(y) * width * 4];
        uint8_t* b = &out.rgba[size_t(height - 1 - y) * width * 4];
        std::copy(a, a + row.size(), row.begin());
        std::copy(b, b + row.size(), a);
        std::copy(row.begin(), row.end(), b);
    }
    return true;
}

}  // namespace platform
