/*
 * Runs a loader thread in strict alternation with the main thread, using one mutex, one condition
 * variable and turn_. Start makes the thread, Run parks it until its first turn, Yield swaps turns
 * from either side, and Join goes on giving turns until the body has returned. After that the
 * thread stays joinable, so Start refuses a new body until Join has been called.
 */
#include "player/CLoaderBaton.h"

#include <system_error>

namespace player {

CLoaderBaton::CLoaderBaton() = default;

CLoaderBaton::~CLoaderBaton()
{
    // A loader still running here would outlive what it reads; the owner stops it first.
    if (loader_.joinable()) Join();
}

bool CLoaderBaton::Start(std::function<void()> body)
{
    std::unique_lock<std::mutex> g(lock_);
    if (alive_ || loader_.joinable()) return false;
    alive_ = true;
    turn_ = Turn::Main;
    try {
        loader_ = std::thread(&CLoaderBaton::Run, this, std::move(body));
    } catch (const std::system_error &) {
        alive_ = false;
        return false;
    }
    // Still under the lock that Run must take first, so the body cannot ask OnLoader before the id
    // is stored.
    loaderId_ = loader_.get_id();
    return true;
}

void CLoaderBaton::Run(std::function<void()> body)
{
    {
        std::unique_lock<std::mutex> g(lock_);
        changed_.wait(g, [&] { return turn_ == Turn::Loader; });
    }
    // The lock is released by now: the body calls Yield, which takes the same non-recursive mutex.
    body();
    std::lock_guard<std::mutex> g(lock_);
    alive_ = false;
    turn_ = Turn::Main;
    changed_.notify_all();
}

bool CLoaderBaton::OnLoader() const
{
    std::lock_guard<std::mutex> g(lock_);
    return loader_.joinable() && std::this_thread::get_id() == loaderId_;
}

void CLoaderBaton::Yield()
{
    std::unique_lock<std::mutex> g(lock_);
    const bool onLoader = loader_.joinable() && std::this_thread::get_id() == loaderId_;
    if (onLoader) {
        turn_ = Turn::Main;
        changed_.notify_all();
        // The loader sleeps here until the main thread yields or joins; nothing else wakes it for
        // good.
        changed_.wait(g, [&] { return turn_ == Turn::Loader; });
        return;
    }
    if (!alive_) return;
    turn_ = Turn::Loader;
    changed_.notify_all();
    changed_.wait(g, [&] { return turn_ == Turn::Main || !alive_; });
}

void CLoaderBaton::Join()
{
    {
        std::unique_lock<std::mutex> g(lock_);
        // A body may yield several times before it returns, so one turn may not be enough. The
        // loop ends only when the body does.
        while (alive_) {
            turn_ = Turn::Loader;
            changed_.notify_all();
            changed_.wait(g, [&] { return turn_ == Turn::Main || !alive_; });
        }
    }
    if (loader_.joinable()) loader_.join();
    std::lock_guard<std::mutex> g(lock_);
    loaderId_ = std::thread::id();
    turn_ = Turn::Main;
}

}  // namespace player

namespace player {

bool CLoaderBaton::LoaderAlive() const
{
    std::lock_guard<std::mutex> g(lock_);
    return alive_;
}

}  // namespace player
