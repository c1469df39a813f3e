// The printing road, run as a user would: the program itself on the offscreen back end, driven by
// print_road.vs over the sample show, printing 2 x 2 into a PDF file.
#include "../pixwell/PrintFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(PrintRoad, FromTheOutRoomsPanelThroughThePageSetupAndThePreviewToThePdf)
{
    const fs::path dir = fs::temp_directory_path() / ("vorn-print-road-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "runtime");
    fs::permissions(dir / "runtime", fs::perms::owner_all);
    const std::string sample = std::string(VORN_BUILD_DIR) + "/samples/sample.sas";
    ASSERT_TRUE(fs::exists(sample));
    const std::string pdf = (dir / "show.pdf").string();
    const std::string command = "cd '" + dir.string() + "' && env VORN_BACKEND=offscreen SDL_AUDIODRIVER=dummy" +
                                " VORN_SCRIPT='" + VORN_SOURCE_DIR + "/tests/effects/print_road.vs'" +
                                " VORN_DIALOG_REPLIES='" + sample + ";" + pdf + "'" +
                                " XDG_STATE_HOME='" + (dir / "state").string() + "' XDG_CONFIG_HOME='" +
                                (dir / "config").string() + "' XDG_RUNTIME_DIR='" + (dir / "runtime").string() +
                                "' '" + VORN_BUILD_DIR + "/vornstudio' 2> stderr.txt";
    ASSERT_EQ(std::system(command.c_str()), 0) << printfx::Run("cat '" + (dir / "stderr.txt").string() + "'");

    // Five slides, four to a page; the choice made in the page setup is kept.
    EXPECT_EQ(printfx::PdfPages(pdf), 2);
    EXPECT_TRUE(fs::exists(dir / "config" / "vornstudio" / "pagesetup.json"));
    CImage page = printfx::PdfPage(pdf, 1, dir.string());
    ASSERT_EQ(page.Width(), 595);
    const CPrintCells cells = PrintCells(559, 806, 2, 32, 24);
    for (long k = 0; k < 4; ++k) {
        // The middle of each cell's picture box is no longer paper.
        const int32_t cx = 18 + int32_t(k % 2) * cells.cellW + cells.cellW / 2;
        const int32_t cy = 18 + int32_t(k / 2) * cells.cellH + cells.boxH / 2;
        EXPECT_FALSE(printfx::Near(printfx::Mean(page, CiRect(cy - 10, cx - 10, cy + 10, cx + 10)), 0xFFFFFF, 8)) << k;
    }
    // The preview showed its paper, and closed after the print.
    CImage shown, after;
    ASSERT_EQ(LoadPng((dir / "print-preview.png").string(), shown), 0);
    ASSERT_EQ(LoadPng((dir / "printed.png").string(), after), 0);
    EXPECT_TRUE(printfx::Near(printfx::Mean(shown, CiRect(150, 245, 160, 255)), 0xFFFFFF, 1)) << "the paper's margin";
    EXPECT_FALSE(printfx::Near(printfx::Mean(after, CiRect(150, 245, 160, 255)), 0xFFFFFF, 30)) << "no paper left";
    fs::remove_all(dir);
}

} // namespace
