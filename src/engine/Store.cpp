#include "engine/Store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/Log.h"

namespace fs = std::filesystem;

namespace engine::store {

namespace {

// A settings table is a few hundred bytes; anything this large is not ours.
constexpr std::uintmax_t kMaxFileSize = 64u * 1024 * 1024;
// Deeper nesting than this is garbage, and writing it back out would recurse without bound.
constexpr int kMaxDepth = 256;

fs::path& dirOverride() {
    static fs::path p;
    return p;
}

fs::path defaultDirectory() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "skelmir";
    const char* home = std::getenv("HOME");
    if (home && *home) return fs::path(home) / ".local" / "share" / "skelmir";
    return fs::temp_directory_path() / "skelmir";
}

// Depth of brackets outside strings, stopping early once it is too deep.
bool tooDeep(const std::string& text) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char ch : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (ch == '\\') escaped = true;
            else if (ch == '"') inString = false;
            continue;
        }
        if (ch == '"') inString = true;
        else if (ch == '[' || ch == '{') {
            if (++depth > kMaxDepth) return true;
        } else if (ch == ']' || ch == '}') --depth;
    }
    return false;
}

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// Keeps an unreadable file beside the new one; an earlier .bad file is not overwritten.
void keepAside(const fs::path& file) {
    fs::path bad = file;
    bad += ".bad";
    std::error_code ec;
    for (int i = 1; fs::exists(bad, ec) && i < 100; ++i) {
        bad = file;
        bad += ".bad." + std::to_string(i);
    }
    fs::rename(file, bad, ec);
    if (ec) print("store: could not keep " + file.string() + " aside: " + ec.message());
    else print("store: kept the unreadable file as " + bad.filename().string());
}

}  // namespace

void setDirectory(const fs::path& dir) { dirOverride() = dir; }

fs::path directory() { return dirOverride().empty() ? defaultDirectory() : dirOverride(); }

std::optional<Table> parse(const std::string& text, std::string* reason) {
    auto fail = [&](std::string why) -> std::optional<Table> {
        if (reason) *reason = std::move(why);
        return std::nullopt;
    };
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return fail("the file is empty");
    if (tooDeep(text)) return fail("it is nested too deeply to be a table");
    Table t;
    try {
        t = Table::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // Besides syntax errors the parser throws out_of_range for numbers too large for a double.
        std::string what = e.what();
        if (what.size() > 200) what = what.substr(0, 200) + "...";
        return fail("it is not valid JSON (" + what + ")");
    }
    if (!t.is_object()) return fail(std::string("it is JSON but not an object (") + t.type_name() + ")");
    return t;
}

bool save(const Table& table, const std::string& fileName) {
    if (fileName.empty()) {
        print("store: save needs a file name");
        return false;
    }
    fs::path dir = directory();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        print("store: cannot create " + dir.string() + ": " + ec.message());
        return false;
    }
    std::string data;
    try {
        data = table.dump(2) + "\n";
    } catch (const nlohmann::json::exception& e) {
        print(std::string("store: cannot write ") + fileName + ": " + e.what());
        return false;
    }

    // Write beside the target, make it durable, then swap it in with one rename: whoever reads the
    // file (or a crash at any moment) sees the old version or the new one, never half of one.
    fs::path target = dir / fileName;
    fs::path tmp = dir / (fileName + ".tmp-" + std::to_string(::getpid()));
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        print("store: cannot write " + tmp.string() + ": " + std::strerror(errno));
        return false;
    }
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok || ::rename(tmp.c_str(), target.c_str()) != 0) {
        if (ok) err = errno;
        print("store: cannot save " + target.string() + ": " + std::strerror(err));
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

std::optional<Table> load(const std::string& fileName) {
    if (fileName.empty()) return std::nullopt;
    fs::path file = directory() / fileName;
    std::error_code ec;
    if (!fs::exists(file, ec)) return std::nullopt;  // first run: nothing stored yet
    if (!fs::is_regular_file(file, ec)) {
        print("store: " + file.string() + " is not a file");
        return std::nullopt;
    }
    auto size = fs::file_size(file, ec);
    if (ec) {
        print("store: cannot read " + file.string() + ": " + ec.message());
        return std::nullopt;
    }
    std::string reason;
    std::optional<Table> table;
    if (size > kMaxFileSize) {
        reason = "it is " + std::to_string(size) + " bytes, far too large to be a table";
    } else {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            print("store: cannot read " + file.string());
            return std::nullopt;
        }
        std::ostringstream ss;
        ss << in.rdbuf();
        table = parse(ss.str(), &reason);
    }
    if (table) return table;
    print("store: cannot use " + fileName + ": " + reason);
    keepAside(file);
    return std::nullopt;
}

}  // namespace engine::store
