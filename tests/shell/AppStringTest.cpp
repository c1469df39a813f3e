/*
 * Checks the program's numbered prompt strings, from the resource file they are read from to the
 * save question built out of them. The fixture writes a small prompt file, opens it through the
 * application folder and installs its strings as the one source behind AppString, which answers
 * through a shared buffer. That source and the application folder are global, so the fixture
 * resets them after each of its tests, and the test without a fixture clears the source itself.
 * The last test leaves the globals alone and compares the shipped file with its documentation.
 */
#include "kelvo/io/CFileSp.h"
#include "kelvo/ui/CIxText.h"
#include "kelvo/ui/CResourceEnv.h"
#include "shell/kit/AppString.h"
#include "shell/CSaveQuestion.h"
#include "shell/kit/ResourceHelpers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A prompt file of our own, opened as the application opens "prompt.dat".
class PromptStrings : public ::testing::Test {
protected:
    // The position of a text in the vector is its string number. The application folder has to be
    // set before OpenResourceEnv, which is given a relative folder. A failed ASSERT here leaves
    // Open but not the test that called it.
    void Open(const std::vector<std::string> &texts)
    {
        folder_ = fs::temp_directory_path() / ("vorn-appstring-" + std::to_string(::getpid()));
        fs::create_directories(folder_ / "ornaos" / "data");
        nlohmann::json doc = {{"format", "vorn-resources"}, {"version", 1}, {"stringSets", {{"Ask Strings", texts}}}};
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before it is opened for reading.
        std::ofstream(folder_ / "ornaos" / "data" / "prompt.dat") << doc.dump();
        CFileSp::SetApplicationFolder(folder_.string());
        ASSERT_EQ(OpenResourceEnv("ornaos\\data\\", "prompt.dat", env_), 0);
        strings_ = NewPromptStrings(env_, "Ask Strings");
        ASSERT_NE(strings_, nullptr);
        SetAppStringSource(strings_);
    }
    // Takes things down in reverse: the source is cleared before the strings it points to are
    // deleted, and the strings go before the environment they were made from.
    void TearDown() override
    {
        SetAppStringSource(nullptr);
        DeletePromptStrings(strings_);
        delete env_;
        CFileSp::SetApplicationFolder("");
        fs::remove_all(folder_);
    }

    fs::path folder_;
    CResourceEnv *env_ = nullptr;
    CIxText *strings_ = nullptr;
};

TEST_F(PromptStrings, OneSharedBufferHoldsTheLongestTextAndMissingNumbersGiveNull)
{
    // The resource layer refuses longer texts, so the longest one fills the buffer exactly.
    Open({"zero", "one", std::string(kAppStringBytes - 1, 'x')});
    char *first = AppString(0);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "zero");
    // The second lookup writes over the first, so the pointer from AppString(0) now reads "one". A
    // caller that needs two texts at once has to copy the first.
    char *second = AppString(1);
    EXPECT_EQ(second, first);
    EXPECT_STREQ(first, "one");
    EXPECT_EQ(std::strlen(AppString(2)), kAppStringBytes - 1);
    EXPECT_EQ(AppString(3), nullptr);
    EXPECT_EQ(AppString(-1), nullptr);
    EXPECT_EQ(AppStringCopy(3, "fallback"), "fallback");

    // Number 0 was found above, so the null below comes from the missing source and not from the
    // number.
    SetAppStringSource(nullptr);
    EXPECT_EQ(AppString(0), nullptr);
}

TEST_F(PromptStrings, ResourceFilesOpenRelativeToTheProgramFolder)
{
    Open({"zero"});
    CResourceEnv *missing = nullptr;
    EXPECT_EQ(OpenResourceEnv("ornaos\\data\\", "nothing.dat", missing), 13);
    ASSERT_NE(missing, nullptr);   // left for the caller to delete
    delete missing;
    CResourceEnv *tooLong = nullptr;
    // The 130-character name is refused before an environment exists, so the pointer stays null. A
    // missing file, by contrast, returns 13 and still hands over an object.
    EXPECT_NE(OpenResourceEnv("ornaos\\data\\", std::string(130, 'a').c_str(), tooLong), 0);
    EXPECT_EQ(tooLong, nullptr);
    EXPECT_EQ(NewPromptStrings(env_, "No Such Set"), nullptr);
}

TEST_F(PromptStrings, SaveQuestionKeepsFiveOwnTexts)
{
    Open([] {
        // 146 entries make 145 the highest number; those not set here stay empty.
        std::vector<std::string> t(146);
        t[21] = "Save \"%s\"?";
        t[22] = "Save";
        t[23] = "Discard";
        t[24] = "Back";
        t[145] = "Nameless";
        return t;
    }());
    // The show's name holds conversions of its own. They must come out unchanged in the question,
    // so the name may be an argument of the format but not part of it.
    CSaveQuestion q("Trip %s %n.shw");
    AppString(0);   // a later lookup overwrites the shared buffer, never the question
    EXPECT_EQ(q.Text(), "Save \"Trip %s %n.shw\"?");
    EXPECT_EQ(q.Act(), "Save");
    EXPECT_EQ(q.DontAct(), "Discard");
    EXPECT_EQ(q.Cancel(), "Back");
    // A null name takes entry 145 here, and the built-in "Untitled" when no source is set.
    EXPECT_EQ(CSaveQuestion(nullptr).Name(), "Nameless");
}

TEST(SaveQuestion, BuiltInTextsWithoutPromptStringsAndForABadFormat)
{
    SetAppStringSource(nullptr);
    CSaveQuestion q("Trip.shw");
    EXPECT_EQ(q.Text(), "Save the changes to the show \"Trip.shw\"?");
    EXPECT_EQ(q.Act(), "Yes");
    EXPECT_EQ(q.DontAct(), "No");
    EXPECT_EQ(q.Cancel(), "Cancel");
    EXPECT_EQ(CSaveQuestion(nullptr).Name(), "Untitled");
    // A usable format has exactly one %s, and %% may stand beside it. The bad ones have none, two,
    // another conversion, or a lone % at the end.
    EXPECT_TRUE(CSaveQuestion::IsNameFormat("Save \"%s\" (100%%)?"));
    for (const char *bad : {"Save?", "%s %s", "%d", "%n%s", "Save %"})
        EXPECT_FALSE(CSaveQuestion::IsNameFormat(bad)) << bad;
}

// The shipped prompt file holds every entry the program asks for, with the formats its callers pass,
// and agrees with the table in docs/strings.md.
TEST(ShippedPromptFile, MatchesTheStringTableAndFormats)
{
    CResourceEnv env(std::string(VORN_SOURCE_DIR) + "/resources/ornaos/data/prompt.dat");
    ASSERT_TRUE(env.IsValid()) << env.Problem();
    CIxText strings(&env, "Ask Strings");
    ASSERT_TRUE(strings.IsValid());
    ASSERT_EQ(strings.Count(), 156);

    std::ifstream doc(std::string(VORN_SOURCE_DIR) + "/docs/strings.md");
    std::map<int, std::string> table;
    // Captures the number and the last column. A pipe inside a text is written with a backslash
    // before it, so it does not match the space-pipe-space between columns; the backslash is
    // removed when the row is stored.
    std::regex row(R"(^\| (\d+) \| .* \| (.*) \|$)");
    for (std::string line; std::getline(doc, line);) {
        if (line.rfind("## ", 0) == 0)
            break;   // later sections hold other programs' tables
        std::smatch m;
        if (std::regex_match(line, m, row))
            table[std::stoi(m[1])] = std::regex_replace(m[2].str(), std::regex(R"(\\\|)"), "|");
    }
    ASSERT_EQ(table.size(), 75u);
    for (int n = 0; n < strings.Count(); ++n) {
        std::string text = strings.Text(n);
        auto it = table.find(n);
        // The file has 156 entries and the table 75, so the other 81 numbers must be empty. A text
        // added to the file without a table row fails here.
        if (it == table.end()) {
            EXPECT_EQ(text, "") << n;
            continue;
        }
        EXPECT_EQ(text, it->second) << n;
        EXPECT_FALSE(text.empty()) << n;
        std::string conversions;
        // Collects the character after each % and steps over it, so "%d of %d" gives "dd" and a %%
        // would count as a conversion named "%".
        for (size_t i = 0; i + 1 < text.size(); ++i)
            if (text[i] == '%')
                conversions += text[++i];
        // Numbers not listed here must hold no conversion, since the expected string for them is
        // empty.
        const std::map<int, std::string> formats = {{21, "s"}, {82, "d"}, {106, "dd"}, {107, "sd"}};
        auto f = formats.find(n);
        EXPECT_EQ(conversions, f == formats.end() ? "" : f->second) << n;
    }
}

} // namespace
