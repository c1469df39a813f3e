// The README's settings table names every environment variable the programs' code reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Gathers the names that the C++ sources under the listed folders pass to getenv as string
// literals, then looks for each one in the Settings section of the README. The names go into a
// set, so a variable read in several places is checked once. The section is cut out of the README
// first, so a mention elsewhere in it does not count.
std::string Slurp(const fs::path &p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Readme, TheSettingsTableNamesEveryVariableTheCodeReads)
{
    const fs::path root(VORN_SOURCE_DIR);
    const std::string readme = Slurp(root / "README.md");
    const size_t table = readme.find("## Settings");
    ASSERT_NE(table, std::string::npos);
    // With no later heading, find gives npos and substr stops at the end of the text.
    const std::string settings = readme.substr(table, readme.find("\n## ", table + 1) - table);

    const std::regex read(R"re(getenv\("([A-Za-z_][A-Za-z0-9_]*)"\))re");
    std::set<std::string> names;
    for (const char *folder : {"engine", "player", "shell", "collect", "effects", "platform", "plugins"}) {
        if (!fs::exists(root / folder)) continue;
        for (const auto &entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            const std::string text = Slurp(entry.path());
            for (std::sregex_iterator m(text.begin(), text.end(), read), end; m != end; ++m) names.insert((*m)[1]);
        }
    }
    // An empty set would let the loop below pass without checking anything.
    EXPECT_GE(names.size(), 10u) << "the walk found the code";
    for (const std::string &name : names)
        EXPECT_NE(settings.find("`" + name), std::string::npos) << name << " is read but not in the README";
}

} // namespace
