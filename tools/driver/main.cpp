// skelmir-driver: the app's real start-up on the headless platform, driven by commands read one per
// line from a script or standard input. Every command answers exactly one line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "Driver.h"
#include "random.h"

namespace {

int usage(const char* why) {
    std::fprintf(
        stderr,
        "skelmir-driver: %s\nusage: skelmir-driver [--documents DIR] [--platform desktop|android|ios] "
        "[--window WxH] [--os-version V] [--seed N] [--script FILE]\n",
        why);
    return 2;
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
        } else if (a == "--window") {
            const char* v = value("--window");
            int w = 0, h = 0;
            if (!v || std::sscanf(v, "%dx%d", &w, &h) != 2 || w < 16 || h < 16 || w > 16384 || h > 16384)
                return usage("--window is WIDTHxHEIGHT in pixels (16 to 16384)");
            options.pixelWidth = w;
            options.pixelHeight = h;
        } else if (a == "--seed") {
            const char* v = value("--seed");
            char* end = nullptr;
            seed = v && *v ? std::strtoll(v, &end, 10) : -1;
            if (!v || !end || *end || seed < 0 || seed > 4294967295LL)
                return usage("--seed is a whole number from 0 to 4294967295");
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
        std::ifstream in(script);
        if (!in) return usage(("cannot read script " + script).c_str());
        return d.run(in, std::cout);
    }
    return d.run(std::cin, std::cout);
}
