/*
 * Copies a player program, and if asked the files its list names, into the folder of a saved show.
 * The program path is resolved first and its folder becomes the base for both the list and the
 * entries read from it. Each file goes through one routine that passes over existing targets, so a
 * repeated call only adds what is absent.
 */
#include "effects/PlayerCopies.h"

#include "engine/common/CSavedFile.h"
#include "kelvo/app/CPlatform.h"
#include "kelvo/core/ResultCodes.h"
#include "kelvo/io/CFile.h"
#include "kelvo/io/CFileSp.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace PlayerCopies {
namespace {

namespace fs = std::filesystem;

// One file, only when the target is absent; the copy takes the source's permissions (the program's
// execute bit among them).
long CopyOne(const fs::path &from, const fs::path &to)
{
    std::error_code ec;
    if (fs::exists(to, ec)) return kNoErr;
    fs::create_directories(to.parent_path(), ec);
    if (long rc = CopyFile(CFileSp(to.string()), CFileSp(from.string()))) return rc;
    const fs::perms mode = fs::status(from, ec).permissions();
    // Permissions that cannot be read or set do not fail the copy.
    if (!ec) fs::permissions(to, mode & fs::perms::mask, ec);
    return kNoErr;
}

// Every regular file below the folder, at the same place below the target.
long CopyFolder(const fs::path &from, const fs::path &to)
{
    std::error_code ec;
    if (!fs::is_directory(from, ec)) return CopyOne(from, to);
    fs::recursive_directory_iterator it(from, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        if (long rc = CopyOne(it->path(), to / fs::relative(it->path(), from, ec))) return rc;
    }
    return ec ? KelvoWinError_(ec.value()) : kNoErr;
}

} // namespace

bool InsideEntry(const std::string &entry)
{
    if (entry.empty() || entry.front() == '/' || entry.find('\\') != std::string::npos) return false;
    // Whole path parts are compared, so "a..b/c" passes while "a/../c" is refused.
    for (const auto &part : fs::path(entry))
        if (part == "..") return false;
    return true;
}

long CopyBeside(const std::string &programText, const CFileSp &show, bool withCompanions)
{
    CFileSp source;
    if (long rc = CPlatform::ResolveApplRelative(programText.c_str(), source)) return rc;
    const fs::path program = source.PosixPath(), showPath = show.PosixPath();
    if (program.empty() || showPath.empty() || program.filename().empty()) return kErrBadData;
    const fs::path home = program.parent_path(), beside = showPath.parent_path();
    if (long rc = CopyOne(program, beside / program.filename())) return rc;
    if (!withCompanions) return kNoErr;

    // A list that cannot be opened yields no lines, and the call then ends with the program alone
    // copied.
    std::ifstream list(home / kListPath);
    std::string entry;
    while (std::getline(list, entry)) {
        // A list with CR LF line ends can leave the CR on the entry, where it would become part of
        // the file name.
        if (!entry.empty() && entry.back() == '\r') entry.pop_back();
        if (!InsideEntry(entry) || fs::path(entry) == program.filename()) continue;
        // InsideEntry has refused empty entries by now, which back() relies on.
        const bool folder = entry.back() == '/';
        const fs::path from = home / entry, to = beside / entry;
        if (long rc = folder ? CopyFolder(from, to) : CopyOne(from, to)) return rc;
    }
    return kNoErr;
}

} // namespace PlayerCopies
