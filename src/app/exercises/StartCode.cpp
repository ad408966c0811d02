/*
 * Packs an attempt's start into nine characters and reads it back. startCode lays the fields out
 * in 40 bits, cuts them into eight base-32 values and appends a check value; parseStartCode runs
 * the same steps backwards and stops at the first thing wrong, with a sentence for the user. Both
 * directions share the alphabet, the bit layout and the check, so a change to one must be made in
 * the other. startCodeInQuery only cuts the text out of a link's query and leaves judging it to
 * the parser.
 */
#include "exercises/StartCode.h"

#include <cctype>

namespace app::exercises {

namespace {

constexpr char kAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr int kBase = 32;
constexpr int kFormat = 0;  // the layout of the bits below; a later one gets another number

// Luhn's check over the alphabet: doubling every second value from the right, the sum's complement.
int checkValue(const int* values, int n) {
    int sum = 0;
    for (int i = n - 1, k = 0; i >= 0; --i, ++k) {
        int v = values[i];
        if (k % 2 == 0) {
            v *= 2;
            // Adds the two base-32 digits of the doubled value, which keeps it within 0 to 31: 20
            // doubles to 40, which is 1 and 8, so 9.
            v = v / kBase + v % kBase;
        }
        sum += v;
    }
    // The outer remainder turns 32 into 0 when the sum is already a multiple of 32; without it the
    // result would index past the alphabet. A sum of 72 gives 24.
    return (kBase - sum % kBase) % kBase;
}

// The value of a typed character, -1 for none.
int valueOf(char c) {
    // toupper is undefined for negative values, which a plain char can hold, hence the cast.
    c = char(std::toupper(static_cast<unsigned char>(c)));
    if (c == 'O') c = '0';
    if (c == 'I' || c == 'L') c = '1';
    for (int i = 0; i < kBase; ++i)
        if (kAlphabet[i] == c) return i;
    return -1;
}

}  // namespace

std::string startCode(const StartRef& s) {
    // From the top: 3 bits of format, 4 of exercise, 1 of level, 32 of seed. Each field is widened
    // before its shift, and the mask keeps the exercise out of the format's bits, so only exercise
    // numbers 0 to 15 survive the round trip.
    const std::uint64_t bits = (std::uint64_t(kFormat) << 37) |
                               (std::uint64_t(exerciseNumber(s.exercise) & 0xF) << 33) |
                               (std::uint64_t(s.level == Level::Hard ? 1 : 0) << 32) | s.seed;
    int values[kStartCodeLength];
    // Highest five bits first. Exercise number 1, Easy, seed 0 is only bit 33, so the second value
    // is 8, the check value is 16 and the code reads 080-000-00G.
    for (int i = 0; i < 8; ++i) values[i] = int((bits >> (5 * (7 - i))) & 31);
    values[8] = checkValue(values, 8);
    std::string out;
    for (int i = 0; i < kStartCodeLength; ++i) {
        if (i == 3 || i == 6) out += '-';
        out += kAlphabet[values[i]];
    }
    return out;
}

ParsedStartCode parseStartCode(std::string_view text) {
    int values[kStartCodeLength];
    int n = 0;
    for (char c : text) {
        if (c == '-' || c == ' ' || c == '\t') continue;
        const int v = valueOf(c);
        if (v < 0) {
            // A control character or a stray byte of a multi-byte one cannot be quoted on screen,
            // so it gets the general sentence.
            const bool printable = std::isprint(static_cast<unsigned char>(c));
            return {std::nullopt, printable ? "\"" + std::string(1, c) + "\" is not a letter of start codes"
                                            : "A start code has only letters and digits"};
        }
        // A tenth character is not stored; n becomes 10 just to mean "more" below.
        if (n == kStartCodeLength) {
            n = kStartCodeLength + 1;
            break;
        }
        values[n++] = v;
    }
    if (n == 0) return {std::nullopt, "Type a start code, like 0G4-8R2-1BC"};
    if (n != kStartCodeLength)
        return {std::nullopt, "A start code has " + std::to_string(kStartCodeLength) +
                                  " characters; this one has " +
                                  (n > kStartCodeLength ? "more" : std::to_string(n))};
    // Checked before any field is decoded, so that a typing slip is not reported as a newer format
    // or an unknown exercise.
    if (checkValue(values, 8) != values[8])
        return {std::nullopt, "This code does not check out: a character is mistyped"};
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = (bits << 5) | std::uint64_t(values[i]);
    if ((bits >> 37) != kFormat) return {std::nullopt, "This code comes from a newer Skelmir"};
    const auto exercise = exerciseFromNumber(int((bits >> 33) & 0xF));
    if (!exercise) return {std::nullopt, "This code names an exercise this Skelmir does not have"};
    StartRef s;
    s.exercise = *exercise;
    s.level = ((bits >> 32) & 1) ? Level::Hard : Level::Easy;
    s.seed = std::uint32_t(bits & 0xFFFFFFFFu);
    return {s, ""};
}

std::optional<std::string> startCodeInQuery(std::string_view query) {
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        // The first start wins, even with nothing after the equals sign, and its text is returned
        // undecoded.
        if (pair.substr(0, 6) == "start=") return std::string(pair.substr(6));
        // npos + 1 wraps to 0, so going on would remove nothing and loop forever.
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return std::nullopt;
}

}  // namespace app::exercises
