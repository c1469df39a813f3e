/*
 * Passes control back and forth between two threads with one mutex, one condition variable and the
 * turn_ field. Both threads wait on changed_, so each tests a predicate over turn_ and sleeps on
 * when a wake-up was not meant for it.
 */
#include "os/CTurnBaton.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

CTurnBatonCore::CTurnBatonCore() : maker_(std::this_thread::get_id()) {}

CTurnBatonCore::~CTurnBatonCore() { JoinWorker(); }

bool CTurnBatonCore::StartWorker(std::function<void()> body)
{
    std::lock_guard<std::mutex> hold(mutex_);
    // A finished worker stays joinable, so JoinWorker has to run before another can be started.
    if (alive_ || worker_.joinable() || std::this_thread::get_id() != maker_) return false;
    // Set before the thread exists, so a Yield right after this call waits for the worker instead
    // of returning at once.
    alive_ = true;
    try {
        worker_ = std::thread(&CTurnBatonCore::WorkerMain, this, std::move(body));
    } catch (const std::system_error &) {
        alive_ = false;
        return false;
    }
    return true;
}

void CTurnBatonCore::WorkerMain(std::function<void()> body)
{
    {
        std::unique_lock<std::mutex> hold(mutex_);
        workerId_ = std::this_thread::get_id();
        changed_.wait(hold, [this] { return turn_ == Turn::Worker; });
    }
    body();
    {
        std::lock_guard<std::mutex> hold(mutex_);
        // Cleared under the same lock as the turn, so the maker, waking in Yield, sees both
        // changes together.
        alive_ = false;
        turn_ = Turn::Maker;
    }
    changed_.notify_all();
}

void CTurnBatonCore::Yield()
{
    std::unique_lock<std::mutex> hold(mutex_);
    if (std::this_thread::get_id() == maker_) {
        if (!alive_) return;
        turn_ = Turn::Worker;
        changed_.notify_all();
        changed_.wait(hold, [this] { return turn_ == Turn::Maker || !alive_; });
        turn_ = Turn::Maker;
        return;
    }
    // A third thread has no turn to give, so it returns without waiting.
    if (std::this_thread::get_id() != workerId_) return;
    turn_ = Turn::Maker;
    changed_.notify_all();
    changed_.wait(hold, [this] { return turn_ == Turn::Worker; });
}

bool CTurnBatonCore::WorkerRunning() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return alive_;
}

void CTurnBatonCore::JoinWorker()
{
    if (std::this_thread::get_id() != maker_) return;
    while (WorkerRunning()) Yield();
    if (worker_.joinable()) worker_.join();
}

bool CTurnBatonCore::HoldsTurn() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    const std::thread::id self = std::this_thread::get_id();
    if (self == maker_) return turn_ == Turn::Maker;
    return self == workerId_ && turn_ == Turn::Worker;
}

void CTurnBatonCore::TurnNotHeld()
{
    std::fputs("vorn: fatal: shared playback state touched without the turn\n", stderr);
    std::abort();
}
