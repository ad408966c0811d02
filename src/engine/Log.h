#pragma once
// The diagnostic print. On in the driver and in debug builds; on a device it does nothing.
// Warnings are for failures the user must hear of (a file that could not be saved or was set aside):
// they go to stderr in every build.
#include <functional>
#include <string>

namespace engine {

void print(const std::string& message);
void setPrintEnabled(bool on);
bool printEnabled();
void warn(const std::string& message);
// The fuzzer provokes store failures by the million; it alone turns warnings off.
void setWarningsEnabled(bool on);
// Where printed lines and warnings go besides stderr (the driver records them for its log command).
void setPrintSink(std::function<void(const std::string&)> sink);

}  // namespace engine
