// The web page export engine: one page per used slide from an ".htm" template with its placeholders
// filled, each slide's picture once as a JPEG file, and the files the template refers to copied beside
// them.
//
// A placeholder runs from "~~" to the next "~" and reads "~~" pre "`" key post "~"; keys are known by their
// leading characters (image, back, forward, mailto, link, framenum, totalframes). Values are written
// HTML-escaped. Pages, pictures and copies go into the output folder under plain names, and a reference is
// copied only when it is a relative path that stays inside the template's own folder.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/core/Geometry.h"
#include "kelvo/io/CFileSp.h"
#include "pixwell/CImLink.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class CHtml : public CBaseObject {
public:
    static constexpr size_t kTextBytes = 256;
    static constexpr size_t kReferenceBytes = 511;
    // Templates larger than this are refused (9), never read.
    static constexpr uint64_t kMaxTemplateBytes = 16u << 20;

    // Which part of the export failed, for the message the user gets.
    enum class EStep : uint8_t { kNone, kTemplate, kPage, kPicture };

    explicit CHtml(const CFileSp &templateSpec);
    ~CHtml() override = default;
    CHtml(const CHtml &) = delete;
    CHtml &operator=(const CHtml &) = delete;

    // Reads the template once. 0; 1 when it is empty; the file's code, or 9 when it is too large.
    long ReadTemplate();
    // Copies every file the template refers to from the template's folder. 0 or the first copy's code.
    long CopyReferencedFiles();
    // The picture, then the page when the picture was written or kept. The first code.
    long WritePage(const char *pageFileName, long frameNumber);
    // 0 when written or already there; 1 for an invalid link, no output folder or no picture.
    long WritePicture();
    // 0; 1 for a placeholder without its closing "~" or back-quote (what came before it stays written);
    // 24 when the user would not replace an existing page; file codes.
    long WritePageFile();

    // The folder that receives everything. 2 when its path does not fit.
    long SetOutputFolder(const CFileSp &folder);
    // A copy of the slide's link; the page's picture name is chosen afresh.
    void SetImageLink(const CImLink &link);
    // Copies the value cut to 255 bytes and says whether it is there (not empty).
    static uint8_t SetText(char (&field)[kTextBytes], const char *value);

    // The current slide's picture file name in the output folder: PictureFileName of its leaf, numbered
    // when another picture of this export already took it.
    const std::string &PictureName();
    EStep FailedStep() const { return failed_; }

    // "<prefix>NNNN.htm" as a plain name.
    static std::string PageFileName(const char *prefix, long number);
    // The leaf with everything from its first '.' made ".jpg" and blanks made '_', as a plain name.
    static std::string PictureFileName(const std::string &leaf);
    // A name that stays in its folder: '/' and '\' become '_', and so does every dot of "." and "..".
    static std::string PlainName(std::string name);
    static std::string EscapeHtml(std::string_view text);
    // A relative path without "..", scheme, drive or root, with '\' read as '/'; relative gets it.
    static bool IsSafeReference(std::string_view reference, std::string &relative);

    std::string pageFileName;
    CFileSp templateSpec;
    CFileSp outputFolder;    // its path ends with '/'
    CImLink imageLink;
    uint8_t templateUnread = 1;
    uint64_t templateSize = 0;
    std::string templateText;
    char backText[kTextBytes] = {};
    char forwardText[kTextBytes] = {};
    char mailtoText[kTextBytes] = {};
    char linkText[kTextBytes] = {};
    long totalFrames = 0;
    long frameNumber = 0;
    long pictureWidth = 640;
    long pictureHeight = 480;
    uint8_t backOn = 0, forwardOn = 0, mailtoOn = 0, linkOn = 0;
    uint8_t askBeforeOverwriting = 1;
    C22Matrix orientation;

private:
    long Fail(EStep step, long code);
    // The template with its placeholders filled into out; 1 at a malformed placeholder.
    long FillTemplate(std::string &out);
    // The value of the key the text starts with when that key is present; nameLength gets its length.
    bool KeyValue(std::string_view keyText, std::string &value, size_t &nameLength);
    // The size the picture is written at: fitted into the picture box, aspect kept, up or down.
    C2iVector FittedSize(int32_t width, int32_t height) const;
    long CopyReference(const std::string &folder, const std::string &relative);
    std::string OutputPath(const std::string &name) const;

    EStep failed_ = EStep::kNone;
    // Picture names taken in this export, with the file each was made from.
    std::map<std::string, std::string> pictureSources_;
    std::string pictureName_;
    uint8_t pictureNamed_ = 0;
};
