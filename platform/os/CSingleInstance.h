// The channel by which a second start of a program hands its command line to the instance already running.
//
// A Unix-domain socket in $XDG_RUNTIME_DIR named from the window class and title. The running instance
// listens and polls from its loop; a second start connects, sends its arguments (made absolute against its
// own working folder, since the running one has another) and waits for the receipt before it ends.
#pragma once

#include <string>
#include <vector>

class CSingleInstance {
public:
    CSingleInstance(const std::string &windowClass, const std::string &title);
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance &) = delete;
    CSingleInstance &operator=(const CSingleInstance &) = delete;

    // True when a running instance took the arguments; false when none runs (or it did not answer).
    bool TryHandOver(const std::vector<std::string> &arguments);
    // Claims the channel for this instance; false when it cannot be made (the program then runs alone).
    bool Listen();
    bool IsListening() const { return listenFd_ >= 0; }
    // The argument lists handed over since the last call, in arrival order; never blocks on no client.
    std::vector<std::vector<std::string>> Poll();

    const std::string &SocketPath() const { return path_; }

    // A relative file argument made absolute against the current working folder; others unchanged.
    static std::string Absolute(const std::string &argument);

private:
    bool ReadClient(int fd, std::vector<std::string> &arguments);

    std::string path_;
    int listenFd_ = -1;
};
