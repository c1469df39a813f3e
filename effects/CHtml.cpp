/*
 * Builds an exported web page from a template held in memory, together with its picture and the
 * files the template mentions. WritePage writes the picture first and then the page; both take the
 * picture's name from PictureName, so the page's reference and the file on disk agree. The
 * template is read on first use and kept, while the picture names already taken are remembered
 * across slides. SetOutputFolder and SetImageLink have to come before WritePage, since an invalid
 * link or an empty folder stops it. Errors pass through Fail, which remembers the first step that
 * went wrong.
 */
#include "effects/CHtml.h"

#include "engine/common/CImFlip.h"
#include "engine/studio/CImLinkMgr.h"
#include "engine/common/CSavedFile.h"
#include "engine/common/EngineMessages.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFile.h"
#include "pixwell/CPixwell_SaveImage.h"
#include "shell/kit/CAskTablet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>

namespace fs = std::filesystem;

namespace {

// The search is case-sensitive, so these spellings are the ones found; "sRc" is not.
constexpr const char *kReferenceWords[] = {"src", "SRC", "Src", "background", "BACKGROUND", "Background"};

// The order ties together kKeyNames, the present table and the switch in KeyValue, so a new key
// needs a place in all of them.
enum EKey { kImage, kBack, kForward, kMailto, kLink, kFrameNum, kTotalFrames, kKeyCount };
constexpr const char *kKeyNames[kKeyCount] = {"image", "back", "forward", "mailto", "link", "framenum",
                                              "totalframes"};

// The path with links and dots resolved as far as it exists; the path itself when that fails.
fs::path Resolved(const fs::path &path)
{
    std::error_code ec;
    // The error_code form reports a failure through ec instead of throwing, which allows the
    // fallback to a purely textual clean-up.
    fs::path r = fs::weakly_canonical(path, ec);
    return ec ? path.lexically_normal() : r;
}

// Whether the path lies inside the folder (both resolved).
bool Inside(const fs::path &path, const fs::path &folder)
{
    // Compares whole path components, not characters: "/a/b/c" is inside "/a/b", but "/a/bc" is
    // not, and neither is "/a/b" itself.
    auto [f, p] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return f == folder.end() && p != path.end();
}

// Where a picture comes from, so that two slides of one file share its JPEG.
std::string SourceKey(const CImLink &link) { return Resolved(link.FileSpec().PosixPath()).string(); }

} // namespace

CHtml::CHtml(const CFileSp &spec) : templateSpec(spec) { valid = 1; }

long CHtml::Fail(EStep step, long code)
{
    // A user's cancel is not recorded as a failure, and a later error does not replace the first
    // step. The code is handed back unchanged so that callers can return the result directly.
    if (code != kNoErr && code != kErrCancelled && failed_ == EStep::kNone) failed_ = step;
    return code;
}

long CHtml::SetOutputFolder(const CFileSp &folder)
{
    std::string path = folder.PosixPath();
    // OutputPath simply joins folder and name, so the slash has to be there. An empty path stays
    // empty, which the IsEmpty tests rely on.
    if (!path.empty() && path.back() != '/') path += '/';
    return outputFolder.Set(path);
}

void CHtml::SetImageLink(const CImLink &link)
{
    imageLink = link;
    // Only the cached name is dropped; pictureSources_ stays, so numbering continues through the
    // whole export.
    pictureNamed_ = 0;
}

uint8_t CHtml::SetText(char (&field)[kTextBytes], const char *value)
{
    std::snprintf(field, kTextBytes, "%s", value ? value : "");
    return field[0] != 0;
}

std::string CHtml::OutputPath(const std::string &name) const { return outputFolder.PosixPath() + name; }

// ---- names

std::string CHtml::PlainName(std::string name)
{
    for (char &c : name)
        if (c == '/' || c == '\\') c = '_';
    // Only a name that is entirely "." or ".." changes here, giving "_" or "__"; dots in other
    // names stay.
    if (name.empty() || name == "." || name == "..") std::replace(name.begin(), name.end(), '.', '_');
    return name.empty() ? "_" : name;
}

std::string CHtml::PageFileName(const char *prefix, long number)
{
    char name[kTextBytes];
    // Prefix "page" and number 7 give "page0007.htm"; numbers above 9999 simply take more digits.
    std::snprintf(name, sizeof name, "%s%04ld.htm", prefix ? prefix : "", number);
    return PlainName(name);
}

std::string CHtml::PictureFileName(const std::string &leaf)
{
    // "my cat.old.tif" becomes "my cat.jpg" here and "my_cat.jpg" after the blanks are replaced. A
    // leaf without a dot is kept whole before ".jpg".
    std::string name = leaf.substr(0, leaf.find('.')) + ".jpg";
    std::replace(name.begin(), name.end(), ' ', '_');
    return PlainName(name);
}

// The name is chosen once per SetImageLink and then cached. For "cat.tif" in two folders the first
// picture gets "cat.jpg" and the second "cat_2.jpg"; returning to the first file finds its own
// source under "cat.jpg" and reuses that name.
const std::string &CHtml::PictureName()
{
    if (pictureNamed_) return pictureName_;
    const std::string base = PictureFileName(imageLink.FileName());
    const std::string source = SourceKey(imageLink);
    std::string name = base;
    // A different picture of the same name gets a number before ".jpg"; the same picture keeps its name.
    for (long n = 2;; ++n) {
        auto taken = pictureSources_.find(name);
        if (taken == pictureSources_.end() || taken->second == source) break;
        // Each number is added to the base name, not to the last attempt, so the third is
        // "cat_3.jpg" and not "cat_2_3.jpg". The 4 is the length of ".jpg", which PictureFileName
        // always appends.
        name = base.substr(0, base.size() - 4) + "_" + std::to_string(n) + ".jpg";
    }
    pictureSources_[name] = source;
    pictureName_ = name;
    pictureNamed_ = 1;
    return pictureName_;
}

std::string CHtml::EscapeHtml(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Going through the input once keeps the '&' of an entity just written from being escaped
    // again.
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

bool CHtml::IsSafeReference(std::string_view reference, std::string &relative)
{
    relative.assign(reference);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    // A trailing slash names a folder rather than a file. Note that relative has been overwritten
    // even when the answer is false.
    if (relative.empty() || relative.front() == '/' || relative.back() == '/') return false;
    if (relative.find('\0') != std::string::npos) return false;
    // A ':' in the first part is a scheme ("http:") or a drive ("C:").
    if (relative.find(':') < relative.find('/')) return false;
    // Checks the parts between slashes one by one: "img/../x.gif" is refused at its second part,
    // while "a..b.gif" passes because no whole part equals "..".
    for (size_t start = 0; start <= relative.size();) {
        size_t end = std::min(relative.find('/', start), relative.size());
        if (relative.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

// ---- the template

long CHtml::ReadTemplate()
{
    // Later calls give the same answer as the first successful read, including 1 for an empty
    // template.
    if (!templateUnread) return templateSize == 0 ? 1L : long(kNoErr);
    CFile file(templateSpec);
    if (long err = file.Open(CFile::kRead)) return err;
    uint64_t size = 0;
    if (long err = file.GetSize(size)) return err;
    // The size is checked before memory is reserved for it.
    if (size > kMaxTemplateBytes) return kErrMemory;
    std::string text;
    try {
        text.resize(size_t(size));
    } catch (const std::bad_alloc &) {
        return kErrMemory;
    }
    for (size_t done = 0; done < text.size();) {
        // count goes in as the bytes wanted and comes back as the bytes read, so short reads
        // simply continue the loop.
        size_t count = text.size() - done;
        if (long err = file.Read(text.data() + done, count)) return err;
        // No bytes before the expected end means the file is shorter than its reported size;
        // without this test the loop would not end.
        if (count == 0) return kErrRead;
        done += count;
    }
    file.Close();
    // The members change only after a complete read, so after a failure the next call tries again.
    templateText = std::move(text);
    templateSize = size;
    templateUnread = 0;
    return size == 0 ? 1L : long(kNoErr);
}

bool CHtml::KeyValue(std::string_view keyText, std::string &value, size_t &nameLength)
{
    // Listed in the order of EKey. The picture is there for every page, the texts depend on their
    // switches, and a number counts as absent when it is 0.
    const bool present[kKeyCount] = {true, backOn != 0, forwardOn != 0, mailtoOn != 0, linkOn != 0,
                                     frameNumber != 0, totalFrames != 0};
    for (int k = 0; k < kKeyCount; ++k) {
        std::string_view name = kKeyNames[k];
        // A prefix match lets text follow the key, so "background" is read as "back" followed by
        // "ground". No key is the beginning of another, so the order of the tests does not affect
        // the result.
        if (keyText.substr(0, name.size()) != name || !present[k]) continue;
        nameLength = name.size();
        switch (k) {
        case kImage: value = EscapeHtml(PictureName()); break;
        case kBack: value = EscapeHtml(backText); break;
        case kForward: value = EscapeHtml(forwardText); break;
        case kMailto: value = EscapeHtml(mailtoText); break;
        case kLink: value = EscapeHtml(linkText); break;
        case kFrameNum: value = std::to_string(frameNumber); break;
        default: value = std::to_string(totalFrames); break;
        }
        return true;
    }
    return false;
}

// Copies plain text through and replaces placeholders in one pass. With frameNumber 3, "~~Slide
// `framenum of ten~" splits into pre "Slide " and key text "framenum of ten"; the key takes 8
// characters, so "Slide 3 of ten" is written. Inserted values are not searched for placeholders
// again.
long CHtml::FillTemplate(std::string &out)
{
    const std::string &t = templateText;
    size_t pos = 0;
    for (;;) {
        size_t open = t.find("~~", pos);
        if (open == std::string::npos) {
            out.append(t, pos, std::string::npos);
            return kNoErr;
        }
        out.append(t, pos, open - pos);
        size_t close = t.find('~', open + 2);
        size_t quote = t.find('`', open + 2);
        // The back-quote has to come before the closing "~"; otherwise it belongs to later text.
        if (close == std::string::npos || quote == std::string::npos || quote > close) return 1;
        std::string_view pre(t.data() + open + 2, quote - open - 2);
        std::string_view key(t.data() + quote + 1, close - quote - 1);
        std::string value;
        size_t nameLength = 0;
        // When the key is unknown or absent, the text before and after it goes too, so markup
        // around a switched-off link leaves nothing behind.
        if (KeyValue(key, value, nameLength)) {
            out += pre;
            out += value;
            out += key.substr(nameLength);
        }
        pos = close + 1;
    }
}

long CHtml::WritePageFile()
{
    if (long err = ReadTemplate()) return Fail(EStep::kTemplate, err);
    CFileSp target;
    if (target.Set(OutputPath(PlainName(pageFileName))) != kNoErr) return Fail(EStep::kPage, kErrBadData);
    if (askBeforeOverwriting && CFile::Exists(target) == kNoErr) {
        const std::string question = EngineMessages::AppText(146);
        // A refusal returns without Fail, so FailedStep stays as it was. One agreement covers the
        // remaining pages of this export.
        if (AskTablet(question.c_str(), 1) != kNoErr) return kErrCancelled;
        askBeforeOverwriting = 0;
    }
    std::string page;
    // The result is held back until the page is on disk: a malformed placeholder still leaves a
    // page with everything before it, and the code is returned at the end.
    const long filled = FillTemplate(page);
    CFile file(target);
    if (long err = file.Delete(CFile::kMissingIsFine)) return Fail(EStep::kPage, err);
    if (long err = file.Create("TEXT", "HTML")) return Fail(EStep::kPage, err);
    if (long err = file.Open(CFile::kWrite)) return Fail(EStep::kPage, err);
    size_t count = page.size();
    if (long err = file.Write(page.data(), count)) return Fail(EStep::kPage, err);
    if (long err = file.Close()) return Fail(EStep::kPage, err);
    return Fail(EStep::kTemplate, filled);
}

// ---- pictures

C2iVector CHtml::FittedSize(int32_t width, int32_t height) const
{
    const int64_t W = pictureWidth, H = pictureHeight;
    if (width <= 0 || height <= 0) return {0, 0};
    int64_t w = W, h = H;
    // a x H against W with a = width / height, in integers.
    if (int64_t(width) * H > W * height) h = W * height / width;
    else if (int64_t(width) * H < W * height) w = H * width / height;
    return {int32_t(std::max<int64_t>(w, 1)), int32_t(std::max<int64_t>(h, 1))};
}

long CHtml::WritePicture()
{
    if (!imageLink.IsValid() || outputFolder.IsEmpty()) return Fail(EStep::kPicture, 1);
    CFileSp target;
    if (target.Set(OutputPath(PictureName())) != kNoErr) return Fail(EStep::kPicture, kErrBadData);
    // A file already there is kept, which is also how two slides of one picture share a JPEG.
    if (CFile::Exists(target) == kNoErr) return kNoErr;

    // Decoded no larger than the page shows it: the size comes from the file's header where it can.
    const bool turned = IsQuarterTurned(orientation);
    C2iVector stored = imageLink.ImageSize();
    // The box applies to the picture as shown, but the loader needs the size as stored. A
    // quarter-turned 4000 x 3000 picture is shown as 3000 x 4000, fits as 360 x 480 and is
    // therefore loaded at 480 x 360.
    C2iVector shown = turned ? C2iVector{stored.y, stored.x} : stored;
    C2iVector size = FittedSize(shown.x, shown.y);
    C2iVector load = turned ? C2iVector{size.y, size.x} : size;
    CImage *loaded = nullptr;
    long err = LoadLinkImage(loaded, &imageLink, 1, load.x, load.y);
    // Takes ownership before the error test, so an image that came back together with an error is
    // freed too.
    std::unique_ptr<CImage> picture(loaded);
    if (err) return Fail(EStep::kPicture, err);
    if (!picture || picture->Width() <= 0 || picture->Height() <= 0) return Fail(EStep::kPicture, 1);

    if (ClassifyOrientation(orientation) != EOrientation::kUnturned) {
        CImFlip flip;
        if (flip.IsValid()) {
            if ((err = flip.Render(picture.get(), picture.get(), CImVector(255, 255, 255, 255), orientation, nullptr)))
                return Fail(EStep::kPicture, err);
        }
    }
    // The header gave no size, so the decoded picture decides. This has to follow the turning,
    // because the sides may have been swapped.
    if (size.x <= 0) size = FittedSize(picture->Width(), picture->Height());

    CImage fitted(CImCreation(nullptr, size.x, size.y));
    if (!fitted.IsValid()) return Fail(EStep::kPicture, kErrMemory);
    if (fitted.Width() == picture->Width() && fitted.Height() == picture->Height()) fitted.CopyIVs(*picture);
    else if ((err = fitted.Resample(*picture, CImage::kFilterSmooth))) return Fail(EStep::kPicture, err);
    // The decoded picture is no longer needed, so its memory is released before saving begins.
    picture.reset();

    CPixwell_SaveImageParams params;
    CPixwell_SaveImage::Construct_SaveImageParams(params, 0);
    // Points at a local image, which lives until the save call below has returned.
    params.image = &fitted;
    params.reserved = 0;
    params.bitDepth = 32;
    params.hdpi = params.vdpi = 72.0f;
    params.spec = target;
    params.fileType = FourCC("JPEG");
    params.option = 3;
    std::snprintf(params.extension, sizeof params.extension, ".jpg");
    params.flags = 0;
    return Fail(EStep::kPicture, CPixwell_SaveImage::Save_CImageOrCMrImage_NoDialog(params));
}

long CHtml::WritePage(const char *name, long frame)
{
    pageFileName = name ? name : "";
    // Set before the page is filled, because the framenum placeholder reads it.
    frameNumber = frame;
    if (long err = WritePicture()) return err;
    return WritePageFile();
}

// ---- referenced files

long CHtml::CopyReference(const std::string &folder, const std::string &relative)
{
    const fs::path templates = Resolved(folder);
    const fs::path source = Resolved(fs::path(folder) / relative);
    // A link inside the template folder that leads out of it is not the template's file.
    if (!Inside(source, templates)) return kNoErr;
    const fs::path output = Resolved(outputFolder.PosixPath());
    const fs::path target = fs::path(outputFolder.PosixPath()) / relative;
    std::error_code ec;
    // The folders are created before the target is resolved, so that the check below sees any
    // links on the way to the file.
    fs::create_directories(target.parent_path(), ec);
    if (ec) return KelvoWinError_(ec.value());
    if (!Inside(Resolved(target), output)) return kNoErr;
    CFileSp from, to;
    if (from.Set(source.string()) != kNoErr || to.Set(target.string()) != kNoErr) return kErrBadData;
    return CopyFile(to, from);
}

long CHtml::CopyReferencedFiles()
{
    if (long err = ReadTemplate()) return err;
    if (outputFolder.IsEmpty()) return 1;
    const std::string folder = fs::path(templateSpec.PosixPath()).parent_path().string();
    const std::string &t = templateText;
    size_t pos = 0;
    for (;;) {
        size_t word = std::string::npos, wordLength = 0;
        // Finds whichever word comes first after pos. npos is the largest value, so a word that
        // does not occur never wins.
        for (const char *w : kReferenceWords) {
            size_t at = t.find(w, pos);
            if (at < word) {
                word = at;
                wordLength = std::strlen(w);
            }
        }
        if (word == std::string::npos) return kNoErr;
        // Takes the next quoted text after the word, whatever stands between them.
        size_t open = t.find('"', word + wordLength);
        if (open == std::string::npos) return kNoErr;
        size_t close = t.find('"', open + 1);
        if (close == std::string::npos) return kNoErr;
        std::string text = t.substr(open + 1, std::min(close - open - 1, kReferenceBytes));
        pos = close + 1;
        std::string relative;
        // A back-quote marks a reference that contains a placeholder, such as the slide's own
        // picture, which is no file of the template.
        if (text.find('`') != std::string::npos || !IsSafeReference(text, relative)) continue;
        if (long err = CopyReference(folder, relative)) return err;
    }
}
