#pragma once
// Fixture screens of the automation driver: small screens that hold one component (or a few) so that a
// driver script can try it with real touches before a trainer uses it. They exist only in the driver;
// the app never registers them. Each fixture file registers itself:
//
//     static const bool registered = driver::registerFixture("controls", [] { return makeScene(); });
//
// and a script opens it with `goto fixtures.controls`.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/Scene.h"

namespace driver {

using FixtureFactory = std::function<std::shared_ptr<engine::Scene>()>;

// Registers a fixture under "fixtures." + name; gives true so that it can start a static initialiser.
bool registerFixture(const std::string& name, FixtureFactory factory);
// Every fixture registered so far, by its full screen name.
const std::map<std::string, FixtureFactory>& fixtures();

}  // namespace driver
