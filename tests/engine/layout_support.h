// Layout page tests: the shipped animations and the installed fonts loaded once, text elements made from a
// style and a text, temporary folders, and picture comparisons.
#pragma once

#include "engine/studio/CAnimMgr.h"
#include "engine/common/CAnimString.h"
#include "engine/common/CFontScanner.h"
#include "engine/common/CImArchive.h"
#include "engine/studio/CLayoutPage.h"
#include "engine/common/CTextInfo.h"
#include "engine/common/CTxElem.h"
#include "engine/common/GlobalObjects.h"
#include "kelvo/core/CMemBlock.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/gfx/CImage.h"
#include "kelvo/gfx/CRefImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace layout_test {

namespace fs = std::filesystem;

inline fs::path FreshDir(const std::string &name)
{
    auto dir = fs::temp_directory_path() / ("vorn_p12_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

inline bool SamePixels(const CImage &a, const CImage &b)
{
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::memcmp(a.Pixels(), b.Pixels(), size_t(a.Width()) * size_t(a.Height()) * 4) == 0;
}

// The sum of the colour bytes inside the rectangle: how much text shows there.
inline uint64_t Ink(const CImage &p, const CiRect &r)
{
    uint64_t sum = 0;
    CiRect c = r.Intersect(p.TotalArea());
    for (int32_t y = c.top; y < c.bottom; ++y)
        for (int32_t x = c.left; x < c.right; ++x) {
            uint32_t v = p.At(x, y);
            sum += (v & 0xFF) + ((v >> 8) & 0xFF) + ((v >> 16) & 0xFF);
        }
    return sum;
}

// Fonts and the shipped text animations for the whole test program; each test gets a folder.
class LayoutFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!scanner) {
            scanner = new CFontScanner();
            ASSERT_EQ(scanner->ScanFonts(), kNoErr);
        }
        if (!animations) {
            animations = new CAnimMgr();
            ASSERT_EQ(animations->LoadPlugInsFrom(std::string(VORN_BUILD_DIR) + "/ornaos/anim"), 0);
        }
    }
    void SetUp() override
    {
        SetFontScanner(scanner);
        SetAnimMgr(animations);
        dir = FreshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override
    {
        CloseSavedFile();
        SetFontScanner(nullptr);
        SetAnimMgr(nullptr);
        fs::remove_all(dir);
    }

    static CTextInfo Style(int32_t size, uint32_t colour = 0xFFFFFFFFu)
    {
        CTextInfo s;
        s.SetFaceName("DejaVu Sans");
        s.fontIndex = int32_t(scanner->FindFace("DejaVu Sans"));
        s.size = size;
        s.colour = colour;
        return s;
    }
    // A laid-out text element at the page scale.
    static CTxElem *Text(const char *inName, const CiRect &rect, const std::string &text, int32_t size = 40,
                         float scale = 1.0f)
    {
        CMemBlock bytes(CMemPool::Data(), text.size() + 1);
        std::memcpy(bytes.Data(), text.c_str(), text.size() + 1);
        auto *string = new CAnimString(Style(size), bytes);
        EXPECT_EQ(string->Build(C2Vector{scale, scale}, 1), kNoErr);
        return new CTxElem(inName, rect, string);
    }
    static std::string TextOf(const CElem *e)
    {
        auto *t = dynamic_cast<const CTxElem *>(e);
        return t && t->text && t->text->text ? reinterpret_cast<const char *>(t->text->text->Data()) : "";
    }
    CFileSp Spec(const std::string &leaf) const { return CFileSp((dir / leaf).string()); }
    // A new page file of the page's elements; the page is bound to it.
    void SaveAs(CLayoutPage &page, const std::string &leaf)
    {
        CFileSp spec = Spec(leaf);
        { CImArchive create(spec, 1, "VORN", "Oshp"); ASSERT_TRUE(create.IsValid()); }
        page.pageFile = spec;
        page.hasFile = 1;
        ASSERT_EQ(page.Save(), kNoErr);
    }

    static inline CFontScanner *scanner = nullptr;
    static inline CAnimMgr *animations = nullptr;
    fs::path dir;
};

} // namespace layout_test
