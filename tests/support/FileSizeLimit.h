#pragma once
// A full disk for a test: while one of these lives, no file of this process may grow beyond `bytes`
// (a write past it fails, as on a full disk, instead of raising SIGXFSZ).
#include <signal.h>
#include <sys/resource.h>

namespace testing_support {

class FileSizeLimit {
   public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved_;
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

   private:
    struct rlimit saved_ {};
    sighandler_t oldHandler_ = SIG_DFL;
};

}  // namespace testing_support
