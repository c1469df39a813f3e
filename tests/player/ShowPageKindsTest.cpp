// The kind of page a slide becomes, told by the extension of its picture's file: exactly four characters
// from the leaf's last '.', in any case.
#include "kelvo/core/CMemPool.h"
#include "player/CImLink.h"
#include "player/CLayoutPage.h"
#include "player/CMoviePage.h"
#include "player/CPage.h"
#include "player/CSeqElement.h"
#include "player/CShow.h"

#include <gtest/gtest.h>

#include <string>

using namespace player;

namespace {

enum class Kind { Picture, Movie, Layout };

// The kind of page a one-slide show makes of the file.
Kind PageKind(const std::string &path)
{
    auto *link = new CImLink;
    link->SetFileSpec(CFileSp(path));
    auto *slide = new CSeqElement;
    slide->SetImageLink(link);
    SlideTable slides(CMemPool::Objects(), 0, 4);
    EXPECT_TRUE(slides.Append(slide));
    CShow show(slides, "Cut", 64, 48, CFileSp());
    slide->ReleaseLinks();
    delete slide;
    EXPECT_TRUE(show.IsValid()) << path;
    CPage *page = show.Page(0);
    EXPECT_NE(page, nullptr) << path;
    if (!page) return Kind::Picture;
    if (dynamic_cast<CMoviePage *>(page)) return Kind::Movie;
    if (dynamic_cast<CLayoutPage *>(page)) return Kind::Layout;
    return Kind::Picture;
}

TEST(ShowPageKindsTest, MoviesAndLayoutPagesInAnyCase)
{
    for (const char *path : {"C:\\Shows\\TripMedia\\clip.AVI", "C:\\Shows\\TripMedia\\clip.Avi",
                             "C:\\Shows\\TripMedia\\clip.avi", "/shows/TripMedia/clip.aVI", "Disk:Trip:clip.avi"})
        EXPECT_EQ(PageKind(path), Kind::Movie) << path;
    for (const char *path : {"C:\\Shows\\TripMedia\\page.SHP", "C:\\Shows\\TripMedia\\page.shp",
                             "/shows/TripMedia/page.Shp", "|ornaos|fav0.shp"})
        EXPECT_EQ(PageKind(path), Kind::Layout) << path;
}

TEST(ShowPageKindsTest, OtherNamesArePictures)
{
    for (const char *path : {
             // A folder with a dot, the file without an extension or with another one.
             "C:\\Shows\\clip.avi\\picture", "C:\\Shows\\page.shp\\p.jpg", "/shows/clip.avi/picture",
             "Disk:page.shp:picture",
             // Five- and three-character extensions, and the extension before another.
             "C:\\Shows\\clip.avix", "C:\\Shows\\page.shpx", "C:\\Shows\\clip.av", "C:\\Shows\\clip.avi.jpg",
             "C:\\Shows\\page.shp.bak",
             // No dot at all, and the names only, as the folder of the file.
             "C:\\Shows\\avi", "C:\\Shows\\clip.avi\\", "/shows/page.shp/"})
        EXPECT_EQ(PageKind(path), Kind::Picture) << path;
}

TEST(ShowPageKindsTest, TheTestsOnFileSpecsAgree)
{
    EXPECT_TRUE(IsMovieFile(CFileSp("x.AvI")));
    EXPECT_FALSE(IsMovieFile(CFileSp("x.shp")));
    EXPECT_TRUE(IsShowPageFile(CFileSp(".sHp")));
    EXPECT_FALSE(IsShowPageFile(CFileSp("x.avi")));
    EXPECT_FALSE(IsShowPageFile(CFileSp("")));
}

}  // namespace
