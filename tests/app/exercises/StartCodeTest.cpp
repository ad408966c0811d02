// Start codes: every start survives the trip through its code, what a user may type is read, and
// every one character mistyped or two neighbours swapped is caught with a clear message.
#include <gtest/gtest.h>

#include <random>

#include "exercises/StartCode.h"

namespace {

using namespace app::exercises;

const char* kLetters = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

TEST(StartCode, EveryStartComesBack) {
    std::mt19937 rng(7);
    for (ExerciseId id : allExercises())
        for (Level level : {Level::Easy, Level::Hard})
            for (std::uint32_t seed :
                 {0u, 1u, 31u, 32u, 0x7FFFFFFFu, 0xFFFFFFFFu, std::uint32_t(rng()), std::uint32_t(rng())}) {
                const StartRef s{id, level, seed};
                const std::string code = startCode(s);
                SCOPED_TRACE(code);
                ASSERT_EQ(code.size(), 11u);  // three groups of three
                EXPECT_EQ(code[3], '-');
                EXPECT_EQ(code[7], '-');
                const auto back = parseStartCode(code);
                ASSERT_TRUE(back.start) << back.error;
                EXPECT_EQ(*back.start, s);
                EXPECT_TRUE(back.error.empty());
            }
    // Codes differ by the start: same seed, other level or exercise.
    EXPECT_NE(startCode({ExerciseId::Hold, Level::Easy, 5}), startCode({ExerciseId::Hold, Level::Hard, 5}));
    EXPECT_NE(startCode({ExerciseId::Hold, Level::Easy, 5}), startCode({ExerciseId::DMEArc, Level::Easy, 5}));
    // An exercise this build does not list reads as unknown: number 9 (none has it), easy, seed 5,
    // with its check character.
    const auto withheld = parseStartCode("280-000-054");
    EXPECT_FALSE(withheld.start);
    EXPECT_EQ(withheld.error, "This code names an exercise this Skelmir does not have");
}

TEST(StartCode, ReadsWhatPeopleType) {
    const StartRef s{ExerciseId::DMEArc, Level::Hard, 123456789};
    const std::string code = startCode(s);
    std::string plain, lower, spaced = "  ";
    for (char c : code)
        if (c != '-') {
            plain += c;
            lower += char(std::tolower(c));
            spaced += c;
            spaced += ' ';
        }
    for (const std::string& typed : {plain, lower, spaced}) {
        SCOPED_TRACE(typed);
        const auto r = parseStartCode(typed);
        ASSERT_TRUE(r.start) << r.error;
        EXPECT_EQ(*r.start, s);
    }
    // O, I and L are taken for 0, 1 and 1.
    const StartRef zero{ExerciseId::VORRadial, Level::Easy, 0};
    std::string withO = startCode(zero);
    ASSERT_EQ(withO.substr(0, 3), "000");
    withO[0] = 'O';
    withO[1] = 'o';
    EXPECT_TRUE(parseStartCode(withO).start);
    const StartRef one{ExerciseId::VORRadial, Level::Easy, 1};
    std::string withL = startCode(one);
    ASSERT_EQ(withL[9], '1');
    withL[9] = 'l';
    EXPECT_TRUE(parseStartCode(withL).start);
}

TEST(StartCode, EveryMistypeAndSwapIsCaught) {
    for (std::uint32_t seed : {0u, 99u, 2026u, 0xDEADBEEFu}) {
        std::string code = startCode({ExerciseId::Hold, Level::Hard, seed});
        code.erase(std::remove(code.begin(), code.end(), '-'), code.end());
        for (size_t i = 0; i < code.size(); ++i)
            for (const char* c = kLetters; *c; ++c) {
                if (*c == code[i]) continue;
                std::string typo = code;
                typo[i] = *c;
                const auto r = parseStartCode(typo);
                EXPECT_FALSE(r.start && r.start->seed == seed && r.start->exercise == ExerciseId::Hold)
                    << typo << " read as the start of " << code;
                EXPECT_FALSE(r.start) << typo;
            }
        for (size_t i = 0; i + 1 < code.size(); ++i) {
            if (code[i] == code[i + 1]) continue;
            const bool blind =
                (code[i] == '0' && code[i + 1] == 'Z') || (code[i] == 'Z' && code[i + 1] == '0');
            std::string swapped = code;
            std::swap(swapped[i], swapped[i + 1]);
            if (!blind) {
                EXPECT_FALSE(parseStartCode(swapped).start) << swapped << " from " << code;
            }
        }
    }
}

TEST(StartCode, ClearMessagesForBadCodes) {
    struct Case {
        std::string typed, error;
    } cases[] = {
        {"", "Type a start code, like 0G4-8R2-1BC"},
        {" - ", "Type a start code, like 0G4-8R2-1BC"},
        {"ABC-DEF", "A start code has 9 characters; this one has 6"},
        {"ABC-DEF-GHJ-K", "A start code has 9 characters; this one has more"},
        {"ABC-DEF-GHU", "\"U\" is not a letter of start codes"},
        {"ABC-DEF-GH?", "\"?\" is not a letter of start codes"},
        {"ABC-DEF-GH\x01", "A start code has only letters and digits"},
        {"ABC-DEF-GH\xC3\xA9", "A start code has only letters and digits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto r = parseStartCode(c.typed);
        EXPECT_FALSE(r.start);
        EXPECT_EQ(r.error, c.error);
    }
    // A code that checks out but names an exercise or a format this build does not know: the first
    // character carries the format (its top three bits) and the exercise's highest bit. The one check
    // character that fits is found by trying them all.
    auto fitted = [](std::string body) {
        for (const char* c = kLetters; *c; ++c) {
            const auto r = parseStartCode(body + *c);
            if (r.error != "This code does not check out: a character is mistyped") return r;
        }
        return ParsedStartCode{};
    };
    std::string code = startCode({ExerciseId::VORRadial, Level::Easy, 0});
    code.erase(std::remove(code.begin(), code.end(), '-'), code.end());
    std::string unknown = code.substr(0, 8);
    unknown[0] = '2';  // exercise number 8
    EXPECT_EQ(fitted(unknown).error, "This code names an exercise this Skelmir does not have");
    std::string newer = code.substr(0, 8);
    newer[0] = '4';  // format 1
    EXPECT_EQ(fitted(newer).error, "This code comes from a newer Skelmir");
    EXPECT_EQ(parseStartCode(code.substr(0, 8) + (code[8] == '0' ? '1' : '0')).error,
              "This code does not check out: a character is mistyped");
}

TEST(StartCode, FoundInALinksQuery) {
    EXPECT_EQ(startCodeInQuery("?start=K7Q-2M9-XD4"), "K7Q-2M9-XD4");
    EXPECT_EQ(startCodeInQuery("lang=en&start=abc&x=1"), "abc");
    EXPECT_EQ(startCodeInQuery("?restart=1"), std::nullopt);
    EXPECT_EQ(startCodeInQuery(""), std::nullopt);
    EXPECT_EQ(startCodeInQuery("?x=1&"), std::nullopt);
}

}  // namespace
