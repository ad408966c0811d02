#include "platform/web/WebStorage.h"

#include <emscripten.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/Log.h"

namespace fs = std::filesystem;

// Entries are "skelmir/NAME"; a value holds the file's bytes one per character, so that even an
// unreadable file kept aside comes back byte for byte.
// clang-format off
EM_JS(char*, skelmir_storage_list, (), {
    var names = [];
    try {
        for (var i = 0; i < localStorage.length; i++) {
            var k = localStorage.key(i);
            if (k && k.indexOf("skelmir/") === 0) names.push(k.substring(8));
        }
    } catch (e) {
        console.warn("storage: cannot read the browser's storage: " + e);
    }
    var text = names.join("\n");
    var n = lengthBytesUTF8(text) + 1;
    var p = _malloc(n);
    stringToUTF8(text, p, n);
    return p;
});
// clang-format on

// Gives the entry's bytes in a new buffer (its size in *size), or null when there is none.
// clang-format off
EM_JS(unsigned char*, skelmir_storage_get, (const char* name, int* size), {
    var v = null;
    try { v = localStorage.getItem("skelmir/" + UTF8ToString(name)); } catch (e) { v = null; }
    if (v === null) return 0;
    var p = _malloc(v.length + 1);
    for (var i = 0; i < v.length; i++) HEAPU8[p + i] = v.charCodeAt(i) & 255;
    HEAP32[size >> 2] = v.length;
    return p;
});
// clang-format on

// clang-format off
EM_JS(int, skelmir_storage_set, (const char* name, const unsigned char* data, int size), {
    var parts = [];
    for (var i = 0; i < size; i += 8192)
        parts.push(String.fromCharCode.apply(null, HEAPU8.subarray(data + i, data + Math.min(size, i + 8192))));
    try {
        localStorage.setItem("skelmir/" + UTF8ToString(name), parts.join(""));
        return 1;
    } catch (e) {
        console.warn("storage: cannot keep " + UTF8ToString(name) + ": " + e);
        return 0;
    }
});
// clang-format on

// clang-format off
EM_JS(void, skelmir_storage_remove, (const char* name), {
    try { localStorage.removeItem("skelmir/" + UTF8ToString(name)); } catch (e) {}
});
// clang-format on

namespace platform {

namespace {

bool readFile(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Only plain names are ours: an entry that names a path is ignored rather than written elsewhere.
bool plainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

WebStorage::WebStorage(fs::path dir) : dir_(std::move(dir)) {
    std::error_code ec;
    fs::create_directories(dir_, ec);
}

void WebStorage::restore() {
    char* list = skelmir_storage_list();
    std::string names = list ? list : "";
    std::free(list);
    std::istringstream in(names);
    std::string name;
    while (std::getline(in, name)) {
        if (!plainName(name)) continue;
        int size = 0;
        unsigned char* data = skelmir_storage_get(name.c_str(), &size);
        if (!data) continue;
        std::string bytes(reinterpret_cast<char*>(data), size_t(size));
        std::free(data);
        std::ofstream out(dir_ / name, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out) engine::print("storage: cannot lay out " + name);
    }
}

void WebStorage::changed(const fs::path& file) {
    std::error_code ec;
    fs::path parent = file.parent_path();
    if (parent.empty() || !fs::equivalent(parent, dir_, ec)) return;
    std::string name = file.filename().string();
    // A save in progress (the store's temporary file) is not a settings file yet.
    if (!plainName(name) || name.find(".tmp-") != std::string::npos) return;
    dirty_.insert(name);
}

bool WebStorage::sync() {
    if (dirty_.empty()) return true;
    bool ok = true;
    std::set<std::string> names;
    names.swap(dirty_);
    for (const std::string& name : names) {
        std::error_code ec;
        fs::path file = dir_ / name;
        if (!fs::is_regular_file(file, ec)) {
            skelmir_storage_remove(name.c_str());
            continue;
        }
        std::string bytes;
        if (!readFile(file, bytes)) continue;
        if (!skelmir_storage_set(name.c_str(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                 int(bytes.size()))) {
            ok = false;
            if (!warned_)
                engine::print("storage: the browser refused to keep " + name +
                              "; it lasts until the page closes");
            warned_ = true;
        }
    }
    return ok;
}

}  // namespace platform
