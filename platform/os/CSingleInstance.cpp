/*
 * Passes a command line to an already running instance over a Unix socket whose path is derived
 * from window class and title, so both sides find it without other arrangement. TryHandOver sends
 * the arguments and reports success only on a receipt byte. Listen claims the path for this
 * process, and Poll then collects what others sent, answering each complete message. A negative
 * listenFd_ means this object is not listening.
 */
#include "os/CSingleInstance.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A handed-over command line is a few file names; anything far larger is not ours.
constexpr size_t kMaxMessage = 1 << 20;
// A peer that neither sends nor answers within this is taken for gone, so neither side hangs.
constexpr int kPeerTimeoutMs = 5000;

std::string RuntimeFolder()
{
    if (const char *dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir)
        return dir;
    // Without a runtime folder fall back to a private folder of our own in /tmp.
    std::string dir = "/tmp/vorn-" + std::to_string(getuid());
    mkdir(dir.c_str(), 0700);
    return dir;
}

std::string ChannelName(const std::string &windowClass, const std::string &title)
{
    // FNV-1a keeps the name short (socket paths are limited to 107 bytes) and stable across runs.
    uint64_t h = 1469598103934665603ull;
    // The newline separates the two parts, so "ab" with "c" hashes differently from "a" with "bc".
    for (unsigned char c : windowClass + '\n' + title) {
        h ^= c;
        h *= 1099511628211ull;
    }
    std::string readable;
    for (char c : title)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            readable += c;
    char hex[17];
    snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    // The title part only helps people recognise the file; the hash tells instances apart. "My App
    // 2" contributes "MyApp2", and the whole name is at most 5 + 24 + 1 + 16 + 5 = 51 characters.
    return "vorn-" + readable.substr(0, 24) + "-" + hex + ".sock";
}

bool FillAddress(const std::string &path, sockaddr_un &addr)
{
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // A path that exactly fills sun_path is refused too, since its closing NUL needs a place.
    if (path.size() >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The limit applies to each wait, not to a whole transfer, and starts again after a signal. A
// hang-up or socket error also counts as ready; the send or recv that follows then reports it.
bool WaitFor(int fd, short events)
{
    pollfd p{fd, events, 0};
    int r;
    do
        r = ::poll(&p, 1, kPeerTimeoutMs);
    while (r < 0 && errno == EINTR);
    return r > 0;
}

bool WriteAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        if (!WaitFor(fd, POLLOUT))
            return false;
        // MSG_NOSIGNAL turns a vanished peer into an error return; otherwise SIGPIPE would by
        // default end the process. A send may take only part of the data, so the loop advances by
        // n.
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

CSingleInstance::CSingleInstance(const std::string &windowClass, const std::string &title)
    : path_(RuntimeFolder() + "/" + ChannelName(windowClass, title))
{
}

CSingleInstance::~CSingleInstance()
{
    // Only the listening instance removes the socket file; one that merely handed over must leave
    // the running instance's file in place.
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        ::unlink(path_.c_str());
    }
}

// The receiving process may have another working directory, so "a.txt" in /home becomes
// "/home/a.txt". Arguments starting with '-' are taken for options and left alone, as are empty
// ones.
std::string CSingleInstance::Absolute(const std::string &argument)
{
    if (argument.empty() || argument[0] == '/' || argument[0] == '-')
        return argument;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd))
        return argument;
    return std::string(cwd) + "/" + argument;
}

bool CSingleInstance::TryHandOver(const std::vector<std::string> &arguments)
{
    sockaddr_un addr;
    if (!FillAddress(path_, addr))
        return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return false;
    }
    // The arguments, each ended by a NUL, then end of stream; the running instance answers one byte.
    std::string message;
    for (const std::string &a : arguments) {
        message += a;
        message += '\0';
    }
    // Closing the write side marks the end of the message. ReadClient reads until then, so without
    // it both sides would wait until the timeout.
    bool ok = WriteAll(fd, message.data(), message.size()) && ::shutdown(fd, SHUT_WR) == 0;
    char receipt = 0;
    if (ok)
        ok = WaitFor(fd, POLLIN) && ::recv(fd, &receipt, 1, 0) == 1 && receipt == 'K';
    ::close(fd);
    return ok;
}

bool CSingleInstance::Listen()
{
    if (listenFd_ >= 0)
        return true;
    sockaddr_un addr;
    if (!FillAddress(path_, addr))
        return false;
    // Non-blocking, so that the accept loop in Poll ends when nobody is waiting instead of
    // stalling the caller.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        // A socket file left by a crashed instance answers no connection: take its place.
        int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bool alive = probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
        if (probe >= 0)
            ::close(probe);
        if (alive || errno == EACCES || ::unlink(path_.c_str()) != 0 ||
            ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
            ::close(fd);
            return false;
        }
    }
    // bind has already created the file, so a failure here removes it again.
    if (::listen(fd, 8) != 0) {
        ::close(fd);
        ::unlink(path_.c_str());
        return false;
    }
    listenFd_ = fd;
    return true;
}

bool CSingleInstance::ReadClient(int fd, std::vector<std::string> &arguments)
{
    std::string message;
    char buffer[4096];
    for (;;) {
        if (!WaitFor(fd, POLLIN))
            return false;
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        message.append(buffer, static_cast<size_t>(n));
        // Checked after each block, so a sender cannot make the buffer grow past the limit by more
        // than one block.
        if (message.size() > kMaxMessage)
            return false;
    }
    size_t start = 0;
    // "a\0b\0" gives "a" and "b"; a lone NUL gives one empty argument, and an empty message gives
    // none yet still succeeds.
    while (start < message.size()) {
        size_t end = message.find('\0', start);
        if (end == std::string::npos)
            return false;   // a message cut short is dropped whole rather than half-used
        arguments.push_back(message.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

// Takes every waiting connection, one list of arguments for each. A client that fails or times out
// is closed without a receipt, so its TryHandOver returns false, and arguments already parsed from
// it are discarded.
std::vector<std::vector<std::string>> CSingleInstance::Poll()
{
    std::vector<std::vector<std::string>> received;
    if (listenFd_ < 0)
        return received;
    for (;;) {
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            break;   // EAGAIN: nobody waiting
        }
        std::vector<std::string> arguments;
        if (ReadClient(fd, arguments)) {
            const char receipt = 'K';
            WriteAll(fd, &receipt, 1);
            received.push_back(std::move(arguments));
        }
        ::close(fd);
    }
    return received;
}
