/*
 * Keeps the chosen paper and orientation, in memory as a page object and on disk as a small JSON
 * file. PageSetup runs the panel on the current choice and passes the answer to Accept, which
 * replaces the page and writes the file. Page makes its object on demand from the file, so a
 * choice from an earlier run is found again. Sizes and names come from one table, which serves
 * drawing, writing and reading.
 */
#include "pixwell/CPrintImage.h"

#include "kelvo/core/ResultCodes.h"
#include "pixwell/CPageSetupPanel.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <system_error>
#include <unistd.h>

namespace {

constexpr const char *kFormat = "vorn page setup";
constexpr int kVersion = 1;

struct Sheet {
    EPrintPaper paper;
    const char *name;
    int32_t width, height;   // portrait, points
};
// Points are 1/72 inch: Letter, 8.5 by 11 inches, is 612 by 792. The names are also what the file
// stores, so changing one makes files already written with it unreadable.
constexpr Sheet kSheets[] = {
    {EPrintPaper::kA4, "A4", 595, 842},
    {EPrintPaper::kLetter, "Letter", 612, 792},
    {EPrintPaper::kA5, "A5", 420, 595},
};

const Sheet &SheetOf(EPrintPaper paper)
{
    for (const Sheet &s : kSheets)
        if (s.paper == paper) return s;
    // A value outside the table falls back to the first row, A4, so there is always a sheet to
    // refer to.
    return kSheets[0];
}

long WriteChoice(const CPageChoice &choice)
{
    namespace fs = std::filesystem;
    const fs::path file = CPrintImage::ChoiceFile();
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) return KelvoWinError_(ec.value());
    const nlohmann::json doc = {{"format", kFormat}, {"version", kVersion},
                                {"paper", CPageChoice::PaperName(choice.paper)},
                                {"orientation", choice.landscape ? "landscape" : "portrait"}};
    // Written beside the real file and renamed over it, so a failed write leaves the earlier
    // choice readable.
    const fs::path temp = file.string() + ".new";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << doc.dump(1) << "\n";
        out.flush();
        if (!out) {
            // A stream need not set errno, so EIO stands in for zero.
            const int error = errno ? errno : EIO;
            fs::remove(temp, ec);
            return KelvoWinError_(error);
        }
    }
    fs::rename(temp, file, ec);
    if (ec) {
        fs::remove(temp, ec);
        return KelvoWinError_(EIO);
    }
    return kNoErr;
}

} // namespace

int32_t CPageChoice::SheetWidth() const
{
    const Sheet &s = SheetOf(paper);
    // Turning the sheet swaps its sides: A4 in landscape is 842 wide and 595 high.
    return landscape ? s.height : s.width;
}

int32_t CPageChoice::SheetHeight() const
{
    const Sheet &s = SheetOf(paper);
    return landscape ? s.width : s.height;
}

const char *CPageChoice::PaperName(EPrintPaper paper) { return SheetOf(paper).name; }

CPrintPage::CPrintPage(const CPageChoice &choice) : choice_(choice) { valid = 1; }

CPrintImage::CPrintImage() { valid = 1; }

CPrintImage::~CPrintImage()
{
    delete page_;
    valid = 0;
}

long CPrintImage::PageSetup(long, long, long)
{
    CPageChoice choice;
    // The page in memory goes first, then the kept file; with neither, the panel starts from A4
    // portrait.
    if (page_) choice = page_->Choice();
    else ReadChoice(choice);
    CPageSetupPanel panel;
    if (long rc = panel.Run(choice)) return rc;
    Accept(choice);
    return kNoErr;
}

CPrintPage *CPrintImage::Page()
{
    if (!page_) {
        CPageChoice kept;
        // A failed read is not remembered, so a later call looks at the file again.
        if (ReadChoice(kept)) page_ = new (std::nothrow) CPrintPage(kept);
    }
    return page_;
}

long CPrintImage::Accept(const CPageChoice &choice)
{
    // Made before the old page is deleted, so running out of memory leaves the earlier page in
    // place.
    auto *page = new (std::nothrow) CPrintPage(choice);
    if (!page) return kErrMemory;
    // Pointers that Page() returned before are invalid from here on; callers have to ask again
    // after a page setup.
    delete page_;
    page_ = page;
    // A choice that cannot be kept still holds for this run.
    return WriteChoice(choice);
}

std::string CPrintImage::ChoiceFile()
{
    std::string base;
    // Only an absolute path is accepted; a relative one is ignored and HOME is tried next.
    if (const char *config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/') base = config;
    else if (const char *home = std::getenv("HOME"); home && *home) base = std::string(home) + "/.config";
    else base = "/tmp";
    return base + "/vornstudio/pagesetup.json";
}

// Writes to choice only when every field has passed, so on false the caller's value is unchanged;
// PageSetup relies on this for its defaults.
bool CPrintImage::ReadChoice(CPageChoice &choice)
{
    std::ifstream in(ChoiceFile());
    if (!in) return false;
    // Parsing without exceptions turns broken text into a discarded value, which the is_object
    // test rejects.
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    auto text = [&doc](const char *key) {
        auto it = doc.find(key);
        return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    if (!doc.is_object() || text("format") != kFormat) return false;
    // The type is tested before get<int>, which would throw on a text value.
    if (auto v = doc.find("version"); v == doc.end() || !v->is_number_integer() || v->get<int>() != kVersion) return false;
    const std::string paper = text("paper"), orientation = text("orientation");
    if (orientation != "portrait" && orientation != "landscape") return false;
    for (const Sheet &s : kSheets)
        if (paper == s.name) {
            choice.paper = s.paper;
            choice.landscape = orientation == "landscape";
            return true;
        }
    return false;
}
