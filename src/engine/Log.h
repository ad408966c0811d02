#pragma once
// The diagnostic print. On in the driver and in debug builds; on a device it does nothing.
#include <functional>
#include <string>

namespace engine {

void print(const std::string& message);
void setPrintEnabled(bool on);
bool printEnabled();
// Where printed lines go besides stderr (the driver records them for its log command).
void setPrintSink(std::function<void(const std::string&)> sink);

}  // namespace engine
