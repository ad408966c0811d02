/*
 * Turns a path into a checked target and then reads, replaces or sets aside the file there. locate
 * follows links to the real file and fills a Place, which holds the open folder, the name in it
 * and what was found. read, replace and keepAside take that Place and work relative to its folder
 * descriptor, so the path is not resolved a second time. Failures come back as a result value,
 * usually with a lower-case phrase in why; writeFile joins locate and replace for callers who need
 * no Place of their own.
 */
#include "engine/Files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace fs = std::filesystem;

namespace engine::files {

// Delegates to the move assignment, which closes a non-negative folder_; the member must therefore
// start out negative.
Place::Place(Place&& other) noexcept { *this = std::move(other); }

Place& Place::operator=(Place&& other) noexcept {
    if (this != &other) {
        if (folder_ >= 0) ::close(folder_);
        folder_ = other.folder_;
        // The descriptor has one owner: without this, both destructors would close the same
        // number.
        other.folder_ = -1;
        name_ = std::move(other.name_);
        path_ = std::move(other.path_);
        exists_ = other.exists_;
        mode_ = other.mode_;
    }
    return *this;
}

Place::~Place() {
    if (folder_ >= 0) ::close(folder_);
}

// Gives a phrase rather than a sentence, to be put after other words. Codes not listed fall back
// to the system's text with its first letter lowered, so "Invalid argument" becomes "invalid
// argument".
std::string describe(int err) {
    switch (err) {
        case ENOSPC:
            return "disk full";
#ifdef EDQUOT
        case EDQUOT:
            return "disk quota exceeded";
#endif
        case EROFS:
            return "the disk is read-only";
        case EACCES:
        case EPERM:
            return "no permission";
        case ENOENT:
            return "no such file or folder";
        case ENOTDIR:
            return "a file stands where a folder should be";
        case EISDIR:
            return "it is a folder";
        case ELOOP:
            return "too many links";
        case ENAMETOOLONG:
            return "the name is too long";
        case EIO:
            return "a disk error";
        default: {
            std::string s = std::strerror(err);
            if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z') s[0] = char(s[0] - 'A' + 'a');
            return s;
        }
    }
}

fs::path homeFolder() {
    // A HOME that is set but empty counts as not set.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    // No HOME (a service, `env -i`): the account's own entry, never a folder others can write.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it knows no limit; the buffer is then 16384 bytes.
    std::vector<char> buf(size_t(size > 0 ? size : 16384));
    struct passwd pw {};
    struct passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, leaving found null, so both are
    // tested. pw_dir points into buf, and the returned path copies it before buf goes away.
    if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
        *found->pw_dir)
        return found->pw_dir;
    // An empty path tells the caller that no home is known.
    return {};
}

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "something else";
}

// write may take only part of the data: if 4 of 10 bytes go out, the next call starts at offset 4
// with 6 left. Empty data succeeds without a call. err is set only on failure.
bool writeAll(int fd, std::string_view data, int& err) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A return of 0 sets no errno, so it is reported as a full disk instead of looping
            // forever.
            err = n < 0 ? errno : ENOSPC;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// The umask can only be learned by setting it, so the second call puts the old value back. With
// 022, a new file in replace gets 0666 & ~022 = 0644.
mode_t umaskNow() {
    mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

// Renames from to to in one folder unless to already exists.
int renameNoReplace(int folder, const std::string& from, const std::string& to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
        // A file system without the flag: look first (nothing else writes to the user's folder).
#endif
    struct stat st {};
    // Links are not followed, so even a link to nothing counts as a name already taken.
    if (::fstatat(folder, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    if (errno != ENOENT) return errno;
    return ::renameat(folder, from.c_str(), folder, to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

struct Finder {
    // Each turn of the loop opens the folder of one path and looks at the name in it; a link sends
    // the loop round again with its target. place is emptied first and filled only on Found::Yes.
    static Found locate(const fs::path& file, const Rules& rules, Place& place, std::string& why) {
        place = Place{};
        fs::path at = file;
        for (int links = 0;; ++links) {
            fs::path folder = at.parent_path();
            // A bare name such as "save.dat" has no parent path, and open needs a folder to name.
            if (folder.empty()) folder = ".";
            std::string name = at.filename().string();
            if (name.empty() || name == "." || name == "..") {
                why = "it is not a file name";
                return Found::Refused;
            }
            int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dfd < 0) {
                int err = errno;
                // Kept apart from Refused so a caller can tell a missing folder from one that may
                // not be used.
                if (err == ENOENT || err == ENOTDIR) {
                    why = err == ENOTDIR ? describe(err)
                          : links        ? "it links into a folder that does not exist"
                                         : "its folder does not exist";
                    return Found::NoFolder;
                }
                why = describe(err);
                return Found::Refused;
            }
            // From here the local Place owns dfd, so every early return, and the next turn of the
            // loop, closes it.
            Place here;
            here.folder_ = dfd;
            here.name_ = name;
            here.path_ = at;
            struct stat st {};
            if (rules.ownFolder) {
                if (::fstat(dfd, &st) != 0) {
                    why = describe(errno);
                    return Found::Refused;
                }
                if (st.st_uid != ::geteuid()) {
                    why = "the folder belongs to another user";
                    return Found::Refused;
                }
            }
            // The link itself is examined, not its target. A missing name is still Found::Yes,
            // since the file can be created there.
            if (::fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                int err = errno;
                if (err != ENOENT) {
                    why = describe(err);
                    return Found::Refused;
                }
                place = std::move(here);
                return Found::Yes;
            }
            if (S_ISREG(st.st_mode)) {
                here.exists_ = true;
                here.mode_ = st.st_mode & 07777;
                place = std::move(here);
                return Found::Yes;
            }
            if (!S_ISLNK(st.st_mode)) {
                why = std::string("it is ") + kindOf(st.st_mode) + ", not a regular file";
                return Found::Refused;
            }
            // A link: its target is the file. Only one the user (or root) made; anyone else's could
            // point anywhere the user may write.
            if (st.st_uid != ::geteuid() && st.st_uid != 0) {
                why = "it is a link made by another user";
                return Found::Refused;
            }
            // Eight links may be followed; meeting a ninth stops the search, which also ends a
            // loop of links pointing at each other.
            if (links >= 8) {
                why = "too many links";
                return Found::Refused;
            }
            std::vector<char> target(4096);
            ssize_t n = ::readlinkat(dfd, name.c_str(), target.data(), target.size());
            // readlinkat cuts a long target silently, so a completely filled buffer is treated as
            // unreadable.
            if (n <= 0 || size_t(n) >= target.size()) {
                why = "the link cannot be read";
                return Found::Refused;
            }
            fs::path to(std::string(target.data(), size_t(n)));
            // A relative target counts from the link's own folder: /a/b linking to ../c/d
            // continues at /a/../c/d.
            at = to.is_absolute() ? to : folder / to;
        }
    }
};

Found locate(const fs::path& file, const Rules& rules, Place& place, std::string& why) {
    return Finder::locate(file, rules, place, why);
}

// Writes everything to a temporary file in the same folder, then renames it over the name, so a
// reader sees either the old contents or the new, never half of each.
bool replace(const Place& place, std::string_view data, std::string& why) {
    // A temporary name of our own: NAME.tmp-PID, or NAME.tmp-PID-N when that is taken (a process of
    // this number was killed during a save). Created exclusively, so nothing there is ever opened.
    const std::string base = place.name() + ".tmp-" + std::to_string(::getpid());
    std::string tmp;
    int fd = -1;
    // Only a taken name leads to another try: with process 42, NAME.tmp-42, then NAME.tmp-42-2, up
    // to NAME.tmp-42-20.
    for (int n = 1; n <= 20 && fd < 0; ++n) {
        tmp = n == 1 ? base : base + "-" + std::to_string(n);
        fd =
            ::openat(place.folder(), tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        why = describe(errno);
        return false;
    }
    int err = 0;
    bool ok = writeAll(fd, data, err);
    // The data must reach the disk before the rename, or a crash could leave the real name on an
    // incomplete file.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        err = errno;
    }
    // The file it replaces keeps its permissions and a new one gets what the umask gives, but either
    // way its owner may read and write it: a file the app cannot read back is lost to it (a umask of
    // 0777, as the browser build reports, would give one).
    if (ok) ::fchmod(fd, (place.exists() ? place.mode() & 0777 : 0666 & ~umaskNow()) | 0600);
    // close runs in any case and can report a late write error; ok is tested so that an earlier
    // error is not overwritten.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::renameat(place.folder(), tmp.c_str(), place.folder(), place.name().c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlinkat(place.folder(), tmp.c_str(), 0);  // ours alone: it was created just now
        why = describe(err);
        return false;
    }
    ::fsync(place.folder());  // the rename itself made durable
    return true;
}

bool writeFile(const fs::path& file, std::string_view data, const Rules& rules, std::string& why) {
    Place place;
    if (locate(file, rules, place, why) != Found::Yes) return false;
    return replace(place, data, why);
}

// Renames the file to NAME.bad, or NAME.bad.1, NAME.bad.2 and so on when those are taken, and
// returns the name used. Errors other than a taken name end the search at once.
std::optional<std::string> keepAside(const Place& place, std::string& why) {
    // Counting on past any number of earlier ones: each stays as it was kept.
    for (long i = 0; i < 100000; ++i) {
        std::string bad = place.name() + ".bad" + (i ? "." + std::to_string(i) : std::string());
        int err = renameNoReplace(place.folder(), place.name(), bad);
        if (err == 0) {
            ::fsync(place.folder());
            return bad;
        }
        if (err != EEXIST) {
            why = describe(err);
            return std::nullopt;
        }
    }
    why = "there are too many kept-aside files";
    return std::nullopt;
}

// On Absent, why is left untouched. After Failed or TooLarge, out may hold part of the file and
// should not be used.
Read read(const Place& place, std::uintmax_t maxSize, std::string& out, std::string& why) {
    out.clear();
    // Non-blocking: a pipe put there in the meantime must not hang us (it is refused below).
    int fd = ::openat(place.folder(), place.name().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return Read::Absent;
        why = describe(errno);
        return Read::Failed;
    }
    struct stat st {};
    // The type is checked on the opened descriptor, because the name may have changed hands since
    // locate looked.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = S_ISREG(st.st_mode) ? describe(errno)
                                  : std::string("it is ") + kindOf(st.st_mode) + ", not a regular file";
        ::close(fd);
        return Read::Failed;
    }
    // Refuses by the reported size before reading anything; a file of exactly maxSize bytes is
    // accepted.
    if (std::uintmax_t(st.st_size) > maxSize) {
        why = "it is " + std::to_string(st.st_size) + " bytes, far too large";
        ::close(fd);
        return Read::TooLarge;
    }
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            why = describe(errno);
            ::close(fd);
            return Read::Failed;
        }
        if (n == 0) break;
        out.append(buf, size_t(n));
        if (out.size() > maxSize) {  // it grew while we read
            why = "it is far too large";
            ::close(fd);
            return Read::TooLarge;
        }
    }
    ::close(fd);
    return Read::Ok;
}

}  // namespace engine::files
