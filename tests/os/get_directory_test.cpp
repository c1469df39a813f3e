// CPlatform::GetDirectory: a folder request with the prompt as its title; the chosen folder ends in '/'.
#include "kelvo/app/CPlatform.h"
#include "kelvo/core/ResultCodes.h"
#include "os/CFileDialog.h"

#include <gtest/gtest.h>

namespace {

// The responder stores the request here so that it can be checked after GetDirectory() returns.
CFileDialogRequest g_seen;

TEST(GetDirectory, AsksForAFolderAndGivesItWithASeparator)
{
    // Code 24 and an empty path with code 0 both count as cancelled, while code 1 is passed on
    // unchanged. In those three rows the folder must keep its old text.
    struct Row { CFileDialogResult answer; long code; const char *folder; } rows[] = {
        {{0, "/tmp/out", "/tmp"}, kNoErr, "/tmp/out/"},
        {{0, "/tmp/out/", "/tmp"}, kNoErr, "/tmp/out/"},
        {{24, "", ""}, kErrCancelled, "kept"},
        {{0, "", ""}, kErrCancelled, "kept"},
        {{1, "", ""}, 1, "kept"},
    };
    for (const Row &r : rows) {
        const CFileDialogResult answer = r.answer;
        CFileDialog::SetResponder([answer](const CFileDialogRequest &request) {
            g_seen = request;
            return answer;
        });
        CFileSp folder("kept");
        EXPECT_EQ(CPlatform::GetDirectory("Specify output directory.", folder), r.code) << r.folder;
        EXPECT_STREQ(folder.Text(), r.folder);
        EXPECT_EQ(g_seen.kind, CFileDialogRequest::Kind::Folder);
        EXPECT_EQ(g_seen.title, "Specify output directory.");
    }
    // Clears the responder so that the last row's answer does not reach later tests.
    CFileDialog::SetResponder({});
}

} // namespace
