// A temporary folder the plug-in host tests fill with chosen libraries; removed at the end of the test.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

class PlugInTestFolder {
public:
    PlugInTestFolder() {
        char pattern[] = "/tmp/vorn-plugins-XXXXXX";
        root_ = mkdtemp(pattern) ? pattern : "";
    }
    ~PlugInTestFolder() {
        std::error_code ec;
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(root_, ec);
    }
    const std::string &Root() const { return root_; }

    // Copies tests/plugins/<name>.so to <relative> inside the folder, making the folders on the way.
    std::string Add(const std::string &name, const std::string &relative) const {
        std::filesystem::path to = std::filesystem::path(root_) / relative;
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(TestLibrary(name), to, std::filesystem::copy_options::overwrite_existing);
        return to.string();
    }
    static std::string TestLibrary(const std::string &name) {
        return std::string(VORN_BUILD_DIR) + "/tests/plugins/" + name + ".so";
    }

private:
    std::string root_;
};
