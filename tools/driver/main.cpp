// skelmir-driver: the app's real start-up on the headless platform, driven by commands read one per
// line from a script or standard input. Every command answers exactly one line.
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "Driver.h"
#include "random.h"

namespace {

int usage(const char* why) {
    std::fprintf(
        stderr,
        "skelmir-driver: %s\nusage: skelmir-driver [--documents DIR] [--platform desktop|android|ios] "
        "[--window WxH] [--os-version V] [--query ?A=B] [--seed N] [--script FILE]\n",
        why);
    return 2;
}

// A whole number in decimal digits alone (no sign, no spaces, nothing after it) up to max.
bool wholeNumber(std::string_view text, unsigned long long max, unsigned long long& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, 10);
    return ec == std::errc() && end == text.data() + text.size() && out <= max;
}

// WIDTHxHEIGHT, both whole numbers from 16 to 16384.
bool windowSize(std::string_view text, int& w, int& h) {
    auto x = text.find('x');
    unsigned long long a = 0, b = 0;
    if (x == std::string_view::npos || !wholeNumber(text.substr(0, x), 16384, a) ||
        !wholeNumber(text.substr(x + 1), 16384, b) || a < 16 || b < 16)
        return false;
    w = int(a);
    h = int(b);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    platform::HeadlessPlatform::Options options;
    std::string script;
    long long seed = -1;  // fixes the app's random draws (the test mode) so that a run repeats
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) return nullptr;
            (void)name;
            return argv[++i];
        };
        if (a == "--documents") {
            const char* v = value("--documents");
            if (!v) return usage("--documents needs a folder");
            options.documents = v;
        } else if (a == "--platform") {
            const char* v = value("--platform");
            if (!v || (std::strcmp(v, "desktop") && std::strcmp(v, "android") && std::strcmp(v, "ios")))
                return usage("--platform is desktop, android or ios");
            options.platformName = v;
        } else if (a == "--os-version") {
            const char* v = value("--os-version");
            if (!v) return usage("--os-version needs a value");
            options.osVersion = v;
        } else if (a == "--query") {
            const char* v = value("--query");
            if (!v) return usage("--query needs the address's query");
            options.launchQuery = v;
        } else if (a == "--window") {
            const char* v = value("--window");
            int w = 0, h = 0;
            if (!v || !windowSize(v, w, h)) return usage("--window is WIDTHxHEIGHT in pixels (16 to 16384)");
            options.pixelWidth = w;
            options.pixelHeight = h;
        } else if (a == "--seed") {
            const char* v = value("--seed");
            unsigned long long n = 0;
            if (!v || !wholeNumber(v, 4294967295ULL, n))
                return usage("--seed is a whole number from 0 to 4294967295");
            seed = (long long)n;
        } else if (a == "--script") {
            const char* v = value("--script");
            if (!v) return usage("--script needs a file");
            script = v;
        } else if (a == "--help" || a == "-h") {
            usage("help");
            return 0;
        } else {
            return usage(("unknown option " + a).c_str());
        }
    }
    driver::Driver d(options);
    // After start-up, which seeds from the clock.
    if (seed >= 0) app::random::seed(std::uint32_t(seed));
    if (!script.empty()) {
        // A script that cannot be read is a failure, not an empty run: a folder opens but gives
        // nothing, so it is refused before.
        auto cannotRead = [&](const std::string& why) {
            std::fprintf(stderr, "skelmir-driver: cannot read script %s: %s\n", script.c_str(), why.c_str());
            return 2;
        };
        struct stat st {};
        if (::stat(script.c_str(), &st) != 0) return cannotRead(std::strerror(errno));
        if (S_ISDIR(st.st_mode)) return cannotRead("it is a folder");
        std::ifstream in(script);
        if (!in) return cannotRead(std::strerror(errno));
        int status = d.run(in, std::cout);
        if (in.bad()) return cannotRead("reading it failed part way");
        return status;
    }
    return d.run(std::cin, std::cout);
}
