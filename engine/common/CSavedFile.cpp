#include "engine/common/CSavedFile.h"

#include "kelvo/app/CAppl.h"
#include "kelvo/core/CMemBlock.h"
#include "kelvo/core/CMemPool.h"
#include "kelvo/core/ResultCodes.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

CSavedFile::TextProc textProc = nullptr;
CSavedFile::AccessTest lockedTest = nullptr;
CSavedFile::AccessTest readOnlyTest = nullptr;

size_t LeafStart(const std::string &path)
{
    size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? 0 : cut + 1;
}

char SeparatorFor(const std::string &folder)
{
    if (folder.find('/') != std::string::npos) return '/';
    if (folder.find('\\') != std::string::npos) return '\\';
    return '/';
}

// The leading digits' value, bounded so that adding the candidate index cannot overflow; false when the
// leaf does not begin with a digit or the run is too long to be a number.
bool LeadingNumber(const std::string &leaf, long &value, size_t &digits)
{
    constexpr size_t kMaxDigits = 9;
    digits = 0;
    while (digits < leaf.size() && leaf[digits] >= '0' && leaf[digits] <= '9') ++digits;
    if (digits == 0 || digits > kMaxDigits) return false;
    value = std::stol(leaf.substr(0, digits));
    return true;
}

std::string JoinFolder(const std::string &folder, const std::string &name)
{
    if (folder.empty()) return name;
    char last = folder.back();
    if (last == '/' || last == '\\' || last == ':') return folder + name;
    return folder + SeparatorFor(folder) + name;
}

} // namespace

CSavedFile::CSavedFile(const CFileSp &spec, uint8_t create, const char *creator, const char *type)
    : CFile(spec), pending_(CMemPool::Objects(), 0, 32)
{
    if (!creator || !*creator) creator = "VORN";
    if (!type || !*type) type = "Oshw";
    bool locked = lockedTest ? lockedTest(spec) : CFile::IsLocked(spec);
    bool readOnly = readOnlyTest ? readOnlyTest(spec) : CFile::IsOnReadOnlyVolume(spec);
    if (locked || readOnly) return;
    if (CFile::Exists(spec) != kNoErr) {
        if (!create || Create(creator, type) != kNoErr) return;
    }
    // No retries: a refusal (-54) or any other failure leaves the object unusable.
    if (Open(kReadWrite) == kNoErr) usable_ = 1;
    valid = 1;
}

CSavedFile::CSavedFile(const CFileSp &spec, int permission) : CFile(spec), pending_(CMemPool::Objects(), 0, 32)
{
    Open(permission);
    usable_ = 1;
    valid = 1;
}

CSavedFile::~CSavedFile()
{
    if (IsOpen()) Close();
}

std::string CSavedFile::MediaFolderOf(const std::string &showPath)
{
    // Only a '.' in the leaf counts, so a dotted folder name keeps its place.
    size_t leaf = LeafStart(showPath);
    size_t dot = showPath.find_last_of('.');
    std::string stem = dot != std::string::npos && dot >= leaf ? showPath.substr(0, dot) : showPath;
    return stem + "Media";
}

std::string CSavedFile::MediaFolder() const { return MediaFolderOf(Spec().Text()); }

std::string CSavedFile::MediaCandidate(const std::string &leaf, int index, bool asJpeg)
{
    long number = 1;
    size_t digits = 0;
    std::string rest = leaf;
    if (LeadingNumber(leaf, number, digits)) {
        number += 1;
        rest = leaf.substr(digits);
    }
    std::string prefix = std::to_string(number + index);
    size_t dot = rest.find_last_of('.');
    std::string stem = dot == std::string::npos ? rest : rest.substr(0, dot);
    std::string ext = dot == std::string::npos ? std::string() : rest.substr(dot);
    if (asJpeg) ext = ".jpg";
    size_t limit = asJpeg ? kJpegMediaNameChars : kMediaNameChars;
    // The stem gives way first; an extension too long to keep is cut like any other text.
    if (prefix.size() + ext.size() > limit) {
        std::string whole = prefix + stem + ext;
        return whole.substr(0, limit);
    }
    size_t room = limit - prefix.size() - ext.size();
    if (stem.size() > room) stem.resize(room);
    return prefix + stem + ext;
}

long CSavedFile::MediaPictureSize(int32_t W, int32_t H, int32_t &w, int32_t &h)
{
    if (W <= 0 || H <= 0) return kErrBadData;
    double r = double(W) / double(H);
    int32_t tw = int32_t(r * 480.0);
    int32_t th = 480;
    if (tw > 640) {
        tw = 640;
        th = int32_t(640.0 / r);
    }
    if (W < tw && H < th) {
        tw = W;
        th = H;
    }
    w = tw;
    h = th;
    return kNoErr;
}

long CSavedFile::MakeMediaName(CFileSp &spec, const CFileSp &source, uint8_t asJpeg)
{
    std::string folderText = MediaFolder();
    CFileSp folder;
    if (long rc = folder.Set(folderText)) return rc;
    CFile::CreateDirectory(folder);  // it may exist already
    if (long rc = folder.ResolveDirectory()) return rc;
    spec = folder;
    std::string leaf = source.LeafName();
    for (int i = 0; i < kMediaNameTries; ++i) {
        CFileSp candidate;
        if (long rc = candidate.Set(JoinFolder(folderText, MediaCandidate(leaf, i, asJpeg != 0)))) return rc;
        if (CFile::Exists(candidate) == kErrFileNotFound) {
            spec = candidate;
            return kNoErr;
        }
    }
    return kErrDiskFull;
}

long CSavedFile::DeletePendingFiles()
{
    for (size_t i = 0; i < pending_.Count(); ++i) CFile::Delete(pending_[i], kMissingIsFine);
    while (pending_.Count()) pending_.Remove(pending_.Count() - 1);
    return kNoErr;
}

long CSavedFile::QueueForDeletion(const CFileSp &spec) { return pending_.Append(spec) ? kNoErr : kErrMemory; }

bool CSavedFile::UnqueueDeletion(const CFileSp &spec)
{
    bool found = false;
    for (size_t i = pending_.Count(); i-- > 0;)
        if (pending_[i] == spec) {
            pending_.RemoveRange(i, 1);
            found = true;
        }
    return found;
}

// Copies that make image links or save pictures are the authoring program's: engine/studio/SavedFileMedia.

long CSavedFile::CopyFileToMedia(CFileSp &spec, const CFileSp &source)
{
    if (long rc = MakeMediaName(spec, source, 0)) return rc;
    return ::CopyFile(spec, source);
}

long CSavedFile::ResolveReference(CFileSp &spec, const CFileSp &reference)
{
    if (CFile::Exists(reference) == kNoErr) {
        spec = reference;
        return kNoErr;
    }
    std::string folderText = MediaFolder();
    CFileSp folder;
    if (long rc = folder.Set(folderText)) return rc;
    if (long rc = folder.ResolveDirectory()) return rc;
    // Stored references come from other machines: only the leaf is trusted, and never one that could
    // name the folder itself or its parent.
    std::string leaf = CFileSp::LeafOf(reference.Text());
    if (!leaf.empty() && leaf != "." && leaf != "..") {
        CFileSp candidate;
        if (candidate.Set(JoinFolder(folderText, leaf)) == kNoErr && CFile::Exists(candidate) == kNoErr) {
            auto inside = std::filesystem::path(candidate.PosixPath()).lexically_normal().parent_path();
            if (inside == std::filesystem::path(folder.PosixPath()).lexically_normal()) {
                spec = candidate;
                return kNoErr;
            }
        }
    }
    spec = reference;
    return kErrFileNotFound;
}

void CSavedFile::SetTextProc(TextProc proc) { textProc = proc; }

std::string CSavedFile::Text(long number, const char *fallback)
{
    return textProc ? textProc(number, fallback) : std::string(fallback);
}

void CSavedFile::SetAccessTests(AccessTest locked, AccessTest readOnly)
{
    lockedTest = locked;
    readOnlyTest = readOnly;
}

long CopyFile(const CFileSp &destination, const CFileSp &source)
{
    if (CFile::Exists(source) != kNoErr) {
        std::string before = CSavedFile::Text(132, "The file");
        std::string after = CSavedFile::Text(133, "cannot be found.");
        char text[1024 + 2 * 520];
        std::snprintf(text, sizeof text, "%s %s %s", before.c_str(), source.Text(), after.c_str());
        CAppl::Notify(text);
        return kErrFileNotFound;
    }
    // Creating the destination empties it, so a copy onto itself would lose the file.
    std::error_code ec;
    if (std::filesystem::equivalent(destination.PosixPath(), source.PosixPath(), ec)) return kNoErr;
    return CFile::CopyFile(source, destination);
}

long RewriteFile(CFile &file, const CMemBlock &block, const char *creator, const char *type)
{
    // The codes are not kept on this system; the old file stays open until the new one is in place.
    (void)creator;
    (void)type;
    std::string path = file.Spec().PosixPath();
    if (long rc = CFile::ReplaceContents(path, block.Data(), block.Size())) return rc;
    // The new contents are in place: the file is saved. Reopening serves later reads only, so a refusal
    // now leaves the file closed but is no failure of the rewrite.
    file.Close();
    file.Open(CFile::kReadWrite);
    return kNoErr;
}

long ReadWholeFile(CFile &file, CMemBlock &block)
{
    if (long rc = file.SetPosition(0)) return rc;
    uint64_t size = 0;
    if (long rc = file.GetSize(size)) return rc;
    if (size > kMaxShowFileBytes) return kErrBadData;
    if (size > CMemBlock::kMaxSize || block.Resize(size_t(size), false) != kNoErr) return kErrMemory;
    for (size_t done = 0; done < size;) {
        size_t n = size_t(size) - done;
        if (long rc = file.Read(block.Data() + done, n)) return rc;
        if (n == 0) return kErrRead;
        done += n;
    }
    return kNoErr;
}
