#include "engine/Store.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <set>
#include <unordered_map>

#include "engine/Files.h"
#include "engine/Log.h"

namespace fs = std::filesystem;

namespace engine::store {

namespace {

// A settings table is a few hundred bytes; anything this large is not ours.
constexpr std::uintmax_t kMaxFileSize = 64u * 1024 * 1024;
// Deeper nesting than this is garbage, and writing it back out would recurse without bound.
constexpr int kMaxDepth = 256;

std::optional<fs::path>& dirOverride() {
    static std::optional<fs::path> p;
    return p;
}

std::function<void(const fs::path&)>& changeObserver() {
    static std::function<void(const fs::path&)> observer;
    return observer;
}

void changed(const fs::path& file) {
    if (changeObserver()) changeObserver()(file);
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

const files::Rules kRules{/*ownFolder=*/true};
// No HOME, no account entry (or a platform that could not make its folder).
constexpr const char* kNoFolder = "there is no home folder to keep it in";

// Keeps a file that cannot be used beside the new one; an earlier kept-aside file is never
// overwritten. False when it stays where it is.
bool keepAside(const files::Place& place) {
    std::string why;
    auto kept = files::keepAside(place, why);
    if (!kept) {
        warn("store: could not keep " + place.path().string() + " aside: " + why);
        return false;
    }
    warn("store: kept the unreadable file as " + *kept);
    changed(place.path());
    changed(place.path().parent_path() / *kept);
    return true;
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

}  // namespace

void setChangeObserver(std::function<void(const fs::path&)> observer) {
    changeObserver() = std::move(observer);
}

void setDirectory(const fs::path& dir) { dirOverride() = dir; }
void useDefaultDirectory() { dirOverride().reset(); }

fs::path defaultDirectory() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "skelmir";
    fs::path home = files::homeFolder();
    if (home.empty()) return {};
    return home / ".local" / "share" / "skelmir";
}

fs::path directory() { return dirOverride() ? *dirOverride() : defaultDirectory(); }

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

namespace {

bool failedSave(const std::string& shown, const std::string& reason, std::string* why) {
    warn("store: cannot save " + shown + ": " + reason);
    if (why) *why = reason;
    return false;
}

}  // namespace

bool save(const Table& table, const std::string& fileName, std::string* why) {
    std::string data;
    try {
        data = table.dump(2) + "\n";
    } catch (const nlohmann::json::exception& e) {
        return failedSave(fileName.empty() ? "a table" : fileName, e.what(), why);
    }
    return saveText(data, fileName, why);
}

bool saveText(const std::string& data, const std::string& fileName, std::string* why) {
    auto fail = [&](const std::string& shown, const std::string& reason) {
        return failedSave(shown, reason, why);
    };
    if (fileName.empty()) return fail("a table", "it needs a file name");
    fs::path dir = directory();
    if (dir.empty()) return fail(fileName, kNoFolder);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        // A file where the folder (or one on its way) should be gives EEXIST or ENOTDIR.
        int err = ec.value() == EEXIST ? ENOTDIR : ec.value();
        return fail((dir / fileName).string(), files::describe(err));
    }
    // Written beside the target, made durable, then swapped in with one rename: whoever reads the
    // file (or a crash at any moment) sees the old version or the new one, never half of one.
    const fs::path target = dir / fileName;
    files::Place place;
    std::string reason;
    switch (files::locate(target, kRules, place, reason)) {
        case files::Found::Yes:
            break;
        case files::Found::NoFolder:
        case files::Found::Refused:
            return fail(target.string(), reason);
    }
    // A file that could not be read when it was loaded may still hold the user's settings (a
    // permission or a disk problem that can be mended): its bytes go aside, never under the new ones.
    if (unreadableFiles().count(target)) {
        if (place.exists()) {
            if (!keepAside(place))
                return fail(target.string(), "the unreadable file there could not be kept aside");
            // The name is free now: the new file is a new one, not one with the old file's rights.
            if (files::locate(target, kRules, place, reason) != files::Found::Yes)
                return fail(target.string(), reason);
        }
        unreadableFiles().erase(target);
    }
    if (!files::replace(place, data, reason)) return fail(place.path().string(), reason);
    changed(place.path());
    return true;
}

namespace {

enum class Read { Ok, Absent, Unreadable, TooLarge };

// A file's text, if it is a regular file of a size a table can have (a device or a pipe could block
// or never end). The place it was found is left in place.
Read readChecked(const fs::path& file, const files::Rules& rules, files::Place& place, std::string& text,
                 std::string& reason) {
    switch (files::locate(file, rules, place, reason)) {
        case files::Found::NoFolder:
            reason.clear();
            return Read::Absent;
        case files::Found::Refused:
            return Read::Unreadable;
        case files::Found::Yes:
            break;
    }
    if (!place.exists()) return Read::Absent;
    switch (files::read(place, kMaxFileSize, text, reason)) {
        case files::Read::Ok:
            return Read::Ok;
        case files::Read::Absent:
            return Read::Absent;
        case files::Read::TooLarge:
            return Read::TooLarge;
        case files::Read::Failed:
            break;
    }
    return Read::Unreadable;
}

}  // namespace

std::optional<std::string> readText(const fs::path& file, std::string* reason) {
    std::string text, why;
    files::Place place;
    Read r = readChecked(file, files::Rules{}, place, text, why);
    if (reason) *reason = r == Read::Absent ? std::string() : why;
    if (r != Read::Ok) return std::nullopt;
    return text;
}

std::optional<Table> load(const std::string& fileName, LoadStatus* status) {
    auto give = [&](LoadStatus st, std::optional<Table> t = std::nullopt) {
        if (status) *status = st;
        return t;
    };
    if (fileName.empty()) return give(LoadStatus::Absent);
    fs::path dir = directory();
    if (dir.empty()) {
        warn("store: cannot read " + fileName + ": " + kNoFolder);
        return give(LoadStatus::Unreadable);
    }
    fs::path file = dir / fileName;
    std::string text, reason;
    files::Place place;
    std::optional<Table> table;
    switch (readChecked(file, kRules, place, text, reason)) {
        case Read::Absent:
            unreadableFiles().erase(file);
            return give(LoadStatus::Absent);  // first run
        case Read::Unreadable:
            warn("store: cannot read " + file.string() + ": " + reason + "; it is left as it is");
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
    warn("store: cannot use " + fileName + ": " + reason);
    // Kept aside, so the name is free for the defaults; when that fails, the next save must not
    // write over it either.
    if (keepAside(place))
        unreadableFiles().erase(file);
    else
        unreadableFiles().insert(file);
    return give(LoadStatus::KeptAside);
}

int removeStaleTemporaries(const std::string& fileName) {
    if (fileName.empty() || directory().empty()) return 0;
    const std::string prefix = fileName + ".tmp-";
    // Only in a folder of the user's own: what lies in anyone else's is not ours to remove.
    files::Place folder;
    std::string why;
    if (files::locate(directory() / fileName, kRules, folder, why) != files::Found::Yes) return 0;
    std::error_code ec;
    int removed = 0;
    for (fs::directory_iterator it(directory(), ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        // PID, or PID-N when a save found PID's name taken.
        std::string digits = name.substr(prefix.size());
        if (auto dash = digits.find('-'); dash != std::string::npos) {
            std::string n = digits.substr(dash + 1);
            if (n.empty() || n.size() > 3 || n.find_first_not_of("0123456789") != std::string::npos) continue;
            digits.resize(dash);
        }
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
