// A resource file opened read-only: string sets, numbered images, named elements and canvases (JSON).
//
// The whole file is checked when it is opened (docs/formats/resources.md); a missing or malformed file
// leaves the environment not valid (callers give 13) and nothing of it is used. Texts are converted to
// Windows-1252 at load. Objects set up from an environment refer to it: it must outlive them.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/gfx/CImage.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CResourceEnv : public CBaseObject {
public:
    enum : uint32_t { DefFormat = 0, DefCreator = 0, DefType = 0 };
    static constexpr int32_t kFormatVersion = 1;

    // The framework's further opening values are accepted and kept for nobody; permission 1 is read-only.
    explicit CResourceEnv(const std::string &path, int permission = 1, uint32_t format = DefFormat,
                          uint32_t creator = DefCreator, uint32_t type = DefType, void *pool = nullptr,
                          int sortOrder = 0, int flag = 1, void *proc = nullptr, long limit = 0x3fffffff);
    ~CResourceEnv() override;
    CResourceEnv(const CResourceEnv &) = delete;
    CResourceEnv &operator=(const CResourceEnv &) = delete;

    // 0, or 13 when the file is missing or was refused.
    long Error() const { return valid ? 0 : 13; }
    // Why the file was refused (for logs and tests).
    const std::string &Problem() const { return problem_; }
    const std::string &Path() const { return path_; }
    // The folder image files are named relative to.
    const std::string &Folder() const { return folder_; }

    // Null when the environment has no such set.
    const std::vector<std::string> *StringSet(const std::string &name) const;
    // The description of a named resource element or canvas, or null; for CResBuilder.
    const void *ElementDesc(const std::string &name) const;
    const void *CanvasDesc(const std::string &name) const;
    const void *StyleDesc(const std::string &name) const;
    bool HasImage(int32_t number) const;
    // A copy of image resource number into out: 13 not valid, 14 no such image, 2 a damaged PNG, 9 memory.
    long LoadImage(int32_t number, CImage &out);
    // A PNG named relative to Folder() into out (the same codes).
    long LoadImageFile(const std::string &relative, CImage &out);

private:
    struct Data;
    bool Refuse(const std::string &why);

    std::string path_;
    std::string folder_;
    std::string problem_;
    std::unique_ptr<Data> data_;
};
