#include "engine/Store.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <unordered_map>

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

std::function<void(const fs::path&)>& changeObserver() {
    static std::function<void(const fs::path&)> observer;
    return observer;
}

void changed(const fs::path& file) {
    if (changeObserver()) changeObserver()(file);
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
            if (escaped)
                escaped = false;
            else if (ch == '\\')
                escaped = true;
            else if (ch == '"')
                inString = false;
            continue;
        }
        if (ch == '"')
            inString = true;
        else if (ch == '[' || ch == '{') {
            if (++depth > kMaxDepth) return true;
        } else if (ch == ']' || ch == '}')
            --depth;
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
    if (ec) {
        print("store: could not keep " + file.string() + " aside: " + ec.message());
        return;
    }
    print("store: kept the unreadable file as " + bad.filename().string());
    changed(file);
    changed(bad);
}

// Builds a Table from parser events. The ordered object of the JSON library looks every new member up
// by walking all the members before it, which makes a large object quadratic to parse; here each
// object being built keeps a hash index of its keys and members are appended directly. A repeated key
// keeps its first place and takes the last value, as the library's own parser does.
class TableBuilder : public nlohmann::json_sax<Table> {
   public:
    Table root;
    std::string error;

    bool null() override { return add(Table(nullptr)); }
    bool boolean(bool v) override { return add(Table(v)); }
    bool number_integer(number_integer_t v) override { return add(Table(v)); }
    bool number_unsigned(number_unsigned_t v) override { return add(Table(v)); }
    bool number_float(number_float_t v, const string_t&) override { return add(Table(v)); }
    bool string(string_t& v) override { return add(Table(std::move(v))); }
    bool binary(binary_t& v) override { return add(Table::binary(std::move(v))); }
    bool start_object(std::size_t) override { return open(Table::object()); }
    bool start_array(std::size_t) override { return open(Table::array()); }
    bool key(string_t& k) override {
        stack_.back().key = std::move(k);
        return true;
    }
    bool end_object() override {
        stack_.pop_back();
        return true;
    }
    bool end_array() override {
        stack_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        error = e.what();
        return false;
    }

   private:
    struct Frame {
        Table* value;
        std::unordered_map<std::string, size_t> index;  // objects only: key -> position
        std::string key;                                // objects only: the member being read
    };
    std::vector<Frame> stack_;

    // Places v in the innermost open object or array (or as the root); gives where it now lives.
    Table* place(Table&& v) {
        if (stack_.empty()) {
            root = std::move(v);
            return &root;
        }
        Frame& f = stack_.back();
        if (f.value->is_array()) {
            auto& arr = f.value->get_ref<Table::array_t&>();
            arr.push_back(std::move(v));
            return &arr.back();
        }
        auto& members = static_cast<Table::object_t::Container&>(f.value->get_ref<Table::object_t&>());
        auto [it, fresh] = f.index.try_emplace(f.key, members.size());
        if (!fresh) {
            members[it->second].second = std::move(v);
            return &members[it->second].second;
        }
        members.emplace_back(f.key, std::move(v));
        return &members.back().second;
    }
    bool add(Table&& v) {
        place(std::move(v));
        return true;
    }
    // The new container's slot in its parent stays put while it is open: nothing is added to the
    // parent until it is closed.
    bool open(Table&& v) {
        stack_.push_back({place(std::move(v)), {}, {}});
        return true;
    }
};

// Files whose reading failed in this run: the next save of one of them keeps the old file aside.
std::set<fs::path>& unreadableFiles() {
    static std::set<fs::path> files;
    return files;
}

// Reads a whole regular file; false (with the reason) on any error.
bool readWhole(const fs::path& file, std::string& out, std::string& reason) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    out.clear();
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            reason = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buf, size_t(n));
        if (out.size() > kMaxFileSize) break;  // grew while we read; the size check below rejects it
    }
    ::close(fd);
    return true;
}

}  // namespace

void setChangeObserver(std::function<void(const fs::path&)> observer) {
    changeObserver() = std::move(observer);
}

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
    TableBuilder builder;
    bool parsed = false;
    try {
        parsed = Table::sax_parse(text, &builder);
    } catch (const nlohmann::json::exception& e) {
        builder.error = e.what();
    }
    if (!parsed) {
        // Besides syntax errors the parser reports numbers too large for a double.
        std::string what = builder.error;
        if (what.size() > 200) what = what.substr(0, 200) + "...";
        return fail("it is not valid JSON (" + what + ")");
    }
    Table& t = builder.root;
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
    // A file that could not be read when it was loaded may still hold the user's settings (a
    // permission or a disk problem that can be mended): keep its bytes aside instead of replacing them.
    if (unreadableFiles().erase(target)) {
        std::error_code exists;
        if (fs::symlink_status(target, exists).type() != fs::file_type::not_found) keepAside(target);
    }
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
    changed(target);
    // Make the rename itself durable.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

namespace {

enum class Read { Ok, Absent, Unreadable, TooLarge };

// A file's text, if it is a regular file of a size a table can have (a device or a pipe could block
// or never end).
Read readChecked(const fs::path& file, std::string& text, std::string& reason) {
    std::error_code ec;
    auto st = fs::status(file, ec);
    if (st.type() == fs::file_type::not_found) return Read::Absent;
    if (ec) {  // e.g. a folder on the way that we may not enter
        reason = ec.message();
        return Read::Unreadable;
    }
    if (!fs::is_regular_file(st)) {
        reason = "it is not a file";
        return Read::Unreadable;
    }
    auto size = fs::file_size(file, ec);
    if (ec) {
        reason = ec.message();
        return Read::Unreadable;
    }
    if (size > kMaxFileSize) {
        reason = "it is " + std::to_string(size) + " bytes, far too large to be a table";
        return Read::TooLarge;
    }
    if (!readWhole(file, text, reason)) return Read::Unreadable;
    if (text.size() > kMaxFileSize) {
        reason = "it is far too large to be a table";
        return Read::TooLarge;
    }
    return Read::Ok;
}

}  // namespace

std::optional<std::string> readText(const fs::path& file, std::string* reason) {
    std::string text, why;
    Read r = readChecked(file, text, why);
    if (reason) *reason = why;
    if (r != Read::Ok) return std::nullopt;
    return text;
}

std::optional<Table> load(const std::string& fileName, LoadStatus* status) {
    auto give = [&](LoadStatus st, std::optional<Table> t = std::nullopt) {
        if (status) *status = st;
        return t;
    };
    if (fileName.empty()) return give(LoadStatus::Absent);
    fs::path file = directory() / fileName;
    std::string text, reason;
    std::optional<Table> table;
    switch (readChecked(file, text, reason)) {
        case Read::Absent:
            return give(LoadStatus::Absent);  // first run
        case Read::Unreadable:
            print("store: cannot read " + file.string() + ": " + reason + "; it is left as it is");
            unreadableFiles().insert(file);
            return give(LoadStatus::Unreadable);
        case Read::TooLarge:
            break;
        case Read::Ok:
            table = parse(text, &reason);
            break;
    }
    if (table) {
        unreadableFiles().erase(file);
        return give(LoadStatus::Loaded, std::move(table));
    }
    print("store: cannot use " + fileName + ": " + reason);
    keepAside(file);
    return give(LoadStatus::KeptAside);
}

int removeStaleTemporaries(const std::string& fileName) {
    if (fileName.empty()) return 0;
    const std::string prefix = fileName + ".tmp-";
    std::error_code ec;
    int removed = 0;
    for (fs::directory_iterator it(directory(), ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        std::string digits = name.substr(prefix.size());
        if (digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        pid_t pid = pid_t(std::stol(digits));
        if (pid == ::getpid()) continue;
        if (pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM)) continue;  // that process still runs
        std::error_code rec;
        if (fs::remove(it->path(), rec)) ++removed;
    }
    if (removed)
        print("store: removed " + std::to_string(removed) + " temporary file(s) of interrupted saves");
    return removed;
}

}  // namespace engine::store
