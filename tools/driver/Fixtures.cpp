#include "Fixtures.h"

namespace driver {

namespace {
// Function-local so that registrations from other files' static initialisers find it built.
std::map<std::string, FixtureFactory>& table() {
    static std::map<std::string, FixtureFactory> t;
    return t;
}
}  // namespace

bool registerFixture(const std::string& name, FixtureFactory factory) {
    table()["fixtures." + name] = std::move(factory);
    return true;
}

const std::map<std::string, FixtureFactory>& fixtures() { return table(); }

}  // namespace driver
