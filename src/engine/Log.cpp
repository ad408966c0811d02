/*
 * Writes a line to stderr and then to the sink, if one is set; prints and warnings have separate
 * switches, and only the one for prints starts off in NDEBUG builds.
 */
#include "engine/Log.h"

#include <cstdio>

namespace engine {

namespace {
#ifdef NDEBUG
bool g_enabled = false;
#else
bool g_enabled = true;
#endif
bool g_warnings = true;
std::function<void(const std::string&)>& sink() {
    // Built on first use, so a sink set while other files' globals are being initialised finds it
    // ready.
    static std::function<void(const std::string&)> s;
    return s;
}

void emit(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    // Copy: a sink may replace itself while it runs.
    if (auto s = sink()) s(message);
}
}  // namespace

void print(const std::string& message) {
    if (g_enabled) emit(message);
}

void warn(const std::string& message) {
    if (g_warnings) emit(message);
}

void setPrintEnabled(bool on) { g_enabled = on; }
bool printEnabled() { return g_enabled; }
void setWarningsEnabled(bool on) { g_warnings = on; }
void setPrintSink(std::function<void(const std::string&)> s) { sink() = std::move(s); }

}  // namespace engine
