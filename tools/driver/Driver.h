#pragma once
// The command interpreter of the automation driver.
#include <iosfwd>
#include <memory>
#include <string>

#include "engine/Runtime.h"
#include "platform/headless/HeadlessPlatform.h"

namespace driver {

class Driver {
   public:
    explicit Driver(platform::HeadlessPlatform::Options options);
    ~Driver();
    // Reads commands until quit or end of input; gives the exit status.
    int run(std::istream& in, std::ostream& out);
    // One command line to its one-line answer; sets quit on "quit".
    std::string execute(const std::string& line, bool& quit);

   private:
    void frames(double ms);
    std::unique_ptr<platform::HeadlessPlatform> platform_;
    std::unique_ptr<engine::Runtime> runtime_;
};

}  // namespace driver
