#include "engine/Log.h"

#include <cstdio>

namespace engine {

namespace {
#ifdef NDEBUG
bool g_enabled = false;
#else
bool g_enabled = true;
#endif
std::function<void(const std::string&)>& sink() {
    static std::function<void(const std::string&)> s;
    return s;
}
}  // namespace

void print(const std::string& message) {
    if (!g_enabled) return;
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    // Copy: a sink may replace itself while it runs.
    if (auto s = sink()) s(message);
}

void setPrintEnabled(bool on) { g_enabled = on; }
bool printEnabled() { return g_enabled; }
void setPrintSink(std::function<void(const std::string&)> s) { sink() = std::move(s); }

}  // namespace engine
