#pragma once
// The start code: an attempt's start (exercise, level, seed) as a short code a class can share, typed
// on the desktop or sent as a link in the browser ("?start=K7Q-2M9-XD4").
//
// Nine characters of the 32-letter alphabet 0-9 A-Z without I, L, O and U (shown in three groups):
// eight carry 40 bits (the format, the exercise's number, the level and the 32-bit seed) and the
// ninth is a check character (Luhn's algorithm over the 32 letters), which catches any one character
// mistyped and any two neighbours swapped but for 0 and Z. Reading is forgiving: lower case, spaces and
// dashes are fine, and O, I and L read as 0, 1 and 1.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "exercises/Exercise.h"

namespace app::exercises {

struct StartRef {
    ExerciseId exercise = ExerciseId::VORRadial;
    Level level = Level::Easy;
    std::uint32_t seed = 0;
    bool operator==(const StartRef&) const = default;
};

inline constexpr int kStartCodeLength = 9;

// "K7Q-2M9-XD4".
std::string startCode(const StartRef& start);

struct ParsedStartCode {
    std::optional<StartRef> start;
    std::string error;  // why not, in a sentence for the user; empty when read
};
ParsedStartCode parseStartCode(std::string_view text);

// The start code in a link's query ("start=K7Q-2M9-XD4" among others, "?" or not); nothing when the
// query has no start.
std::optional<std::string> startCodeInQuery(std::string_view query);

}  // namespace app::exercises
