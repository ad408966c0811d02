/*
 * Plays the part of a device without sound card or window: audio calls only append entries to the
 * log that the platform shares with its audio object, and takeLog hands them out. The gesture
 * helpers inject touches and advance the runtime's clock themselves, so a tap or drag has run its
 * frames when they return. The platform also settles where documents and resources live, and
 * removes the documents folder at the end if it made it.
 */
#include "platform/headless/HeadlessPlatform.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/widgets/HtmlPage.h"

namespace platform {

namespace fs = std::filesystem;

// The file is not opened, so a missing one still gets an id. Ids are indexes into sounds_, and
// loading a path twice gives two.
int HeadlessAudio::loadSound(const std::string& path) {
    log_.push_back({"load", path});
    sounds_.push_back(path);
    return int(sounds_.size()) - 1;
}

// Rotates over the free channels after the reserved ones, as a mixer would.
int HeadlessAudio::nextFreeChannel() { return reserved_ + 1 + (nextChannel_++ % 8); }

int HeadlessAudio::play(int soundId) {
    if (soundId < 0 || soundId >= int(sounds_.size())) return -1;
    log_.push_back({"sound", sounds_[soundId]});
    // With 2 channels reserved, successive calls give 3 to 10, then 3 again, whether or not an
    // earlier sound would still be playing.
    return nextFreeChannel();
}

int HeadlessAudio::playPCM(std::span<const std::int16_t> samples, int sampleRate) {
    // Refused before a channel is taken, so the rotation does not move.
    if (samples.empty() || sampleRate <= 0) return -1;
    const int channel = nextFreeChannel();
    log_.push_back({"pcm", std::to_string(samples.size()) + " samples at " + std::to_string(sampleRate) +
                               " Hz on channel " + std::to_string(channel)});
    // The last few are kept for tests to look at; a long driver session does not grow.
    constexpr size_t kKept = 8;
    if (pcm_.size() >= kKept) pcm_.erase(pcm_.begin());
    pcm_.push_back({std::vector<std::int16_t>(samples.begin(), samples.end()), sampleRate, channel});
    return channel;
}

int HeadlessAudio::playStream(const std::string& path, int channel, int loops, int fadeInMs) {
    log_.push_back({"stream", path + " channel " + std::to_string(channel) + " loops " +
                                  std::to_string(loops) + " fadeIn " + std::to_string(fadeInMs)});
    return channel;
}

void HeadlessAudio::fadeOut(int channel, int ms) {
    log_.push_back({"fade", "channel " + std::to_string(channel) + " " + std::to_string(ms)});
}

void HeadlessAudio::setVolume(int channel, double volume) {
    log_.push_back({"volume", "channel " + std::to_string(channel) + " " + std::to_string(volume)});
}

void HeadlessAudio::stopAll() { log_.push_back({"stop", ""}); }

HeadlessPlatform::HeadlessPlatform(Options options) : opt_(std::move(options)) {
    if (opt_.documents.empty()) {
        // mkdtemp writes the final name over the X's, so it needs a string of its own to change.
        std::string tmpl = (fs::temp_directory_path() / "skelmir-docs-XXXXXX").string();
        // Left empty when it cannot be made: the store then saves nothing and says so, rather than
        // writing into the shared temporary folder itself.
        if (mkdtemp(tmpl.data())) {
            opt_.documents = tmpl;
            // Set only for a folder made here: the destructor deletes everything below it, which
            // must not happen to a folder the caller named.
            ownsDocuments_ = true;
        }
    } else {
        std::error_code ec;
        fs::create_directories(opt_.documents, ec);
    }
}

HeadlessPlatform::~HeadlessPlatform() {
    if (ownsDocuments_) {
        std::error_code ec;
        fs::remove_all(opt_.documents, ec);
    }
}

fs::path HeadlessPlatform::resourceDirectory() const {
    if (!opt_.resources.empty()) return opt_.resources;
    // Beside the executable first (an installed tree), then the build's own tree.
    std::error_code ec;
    // The link to the running executable, so the result does not depend on the working directory.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path beside = exe.parent_path() / "data";
        // Requiring "images" inside keeps an unrelated folder named "data" from being taken for
        // the assets.
        if (fs::is_directory(beside / "images", ec)) return beside;
    }
    return SKELMIR_DATA_DIR;
}

std::vector<LogEntry> HeadlessPlatform::takeLog() {
    std::vector<LogEntry> out;
    if (!opt_.keepLogHistory) {
        out.swap(log_);  // the read entries go, and their memory with them
        return out;
    }
    // With history kept, logRead_ marks what was given: with 5 entries and 3 read, the last 2 are
    // copied and the mark moves to 5. It relies on log_ never shrinking in this mode.
    out.assign(log_.begin() + long(logRead_), log_.end());
    logRead_ = log_.size();
    return out;
}

namespace {
constexpr double kFrameMs = 1000.0 / 60.0;
}

void tapAt(engine::Runtime& rt, double x, double y, int id) {
    rt.injectTouch(engine::TouchPhase::Began, id, x, y);
    // The press lasts a whole frame before the release.
    rt.advance(kFrameMs);
    rt.injectTouch(engine::TouchPhase::Ended, id, x, y);
    rt.advance(kFrameMs);
}

void dragAlong(engine::Runtime& rt, double x1, double y1, double x2, double y2, double ms, int id) {
    rt.injectTouch(engine::TouchPhase::Began, id, x1, y1);
    // Rounded up, and at least one step even for 0 ms: 40 ms is 2.4 frames, so 3 steps, with moves
    // at 1/3, 2/3 and the end point.
    int steps = std::max(1, int(std::ceil(ms / kFrameMs)));
    for (int i = 1; i <= steps; ++i) {
        rt.advance(kFrameMs);
        double t = double(i) / steps;
        rt.injectTouch(engine::TouchPhase::Moved, id, x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
    }
    // The finger rests one frame at the end point before lifting, so the 40 ms drag advances the
    // clock by 5 frames in all.
    rt.advance(kFrameMs);
    rt.injectTouch(engine::TouchPhase::Ended, id, x2, y2);
    rt.advance(kFrameMs);
}

std::unique_ptr<engine::widgets::WebPage> HeadlessPlatform::newWebPage(engine::widgets::WebView& view) {
    return engine::widgets::newHtmlPage(view);
}

}  // namespace platform
