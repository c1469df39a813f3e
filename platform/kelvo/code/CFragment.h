// A plug-in library (.so) loaded for the life of the object; its entry points are C symbols.
#pragma once

#include "kelvo/core/CBaseObject.h"

#include <memory>
#include <string>

class CFragment : public CBaseObject {
public:
    // code: 0, -43 when no such library exists, 2 when the loader refuses it (ErrorText says why).
    // The name may be a path, a title that MapTitle registered, or an application-relative text such as
    // "ornaos\trans\Cut"; ".dll" becomes ".so" and ".so" is tried when the name has no extension.
    CFragment(long &code, const char *name, const char *unused = "");
    // Loads exactly the file at the POSIX path, as a folder walk found it; codes as above.
    static std::unique_ptr<CFragment> LoadFile(long &code, const std::string &path);
    ~CFragment() override;
    CFragment(const CFragment &) = delete;
    CFragment &operator=(const CFragment &) = delete;

    // 0 with the entry; 14 (entry null) when the library has no such symbol, 15 when nothing is loaded.
    long GetProcedure(const char *name, void *&entry);
    template <typename F>
    long GetProcedure(const char *name, F *&entry) {
        void *p = nullptr;
        long code = GetProcedure(name, p);
        entry = reinterpret_cast<F *>(p);
        return code;
    }

    const std::string &ErrorText() const { return error_; }
    const std::string &Path() const { return path_; }

    // The folder walk records where a library titled `title` was found, so a load by title finds it.
    static void MapTitle(const std::string &title, const std::string &path);
    static void ClearTitles();
    // The file a name would load, or "" when none exists.
    static std::string Locate(const std::string &name);

private:
    CFragment() = default;
    // Opens path_; code as the constructors give it.
    long Open();

    void *handle_ = nullptr;
    std::string path_;
    std::string error_;
};
