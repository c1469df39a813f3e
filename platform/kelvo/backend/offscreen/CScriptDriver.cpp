/*
 * Plays a text script of input commands into the offscreen back end. Parse checks each line up
 * front and stores the commands, so Run can convert their numbers and names without checks of its
 * own. Each Feed reads the clock once and runs commands until a wait is not yet due; when they are
 * used up it injects Quit events and in the end stops the process. Modifiers that a press or click
 * put down are kept in two lists between calls, and ReleaseHeld turns them into key ups at the
 * points Feed and Run choose.
 */
#include "kelvo/backend/offscreen/CScriptDriver.h"

#include "kelvo/core/CIntlSupport.h"
#include "kelvo/backend/offscreen/COffscreenBackend.h"
#include "kelvo/core/ResultCodes.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string Lower(std::string s) {
    // The cast matters: a char above 127 may be negative, which tolower does not accept.
    for (char &c : s) c = char(std::tolower(uint8_t(c)));
    return s;
}

// The whole string must be one decimal number within lo..hi; "12x" fails because end stops at the
// x. On failure out keeps its old value. A number too big for long comes back from strtol as the
// nearest limit of long, which the range check then refuses.
bool ParseInt(const std::string &s, int32_t &out, int32_t lo, int32_t hi) {
    if (s.empty()) return false;
    char *end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end != 0 || v < lo || v > hi) return false;
    out = int32_t(v);
    return true;
}

constexpr uint64_t kQuitGrace = 60'000'000;   // driven micros a program may take to quit
constexpr uint64_t kQuitRepeat = 10'000'000;

}  // namespace

// A single letter or digit is settled first, so "f" is the letter and only longer names such as
// "f5" reach the function-key test. "A" and "a" both give vk 65 with ch 'a'.
bool CScriptDriver::KeyByName(const std::string &name, int32_t &vk, uint8_t &ch) {
    if (name.size() == 1 && std::isalnum(uint8_t(name[0]))) {
        char c = name[0];
        vk = std::toupper(uint8_t(c));
        ch = uint8_t(std::isdigit(uint8_t(c)) ? c : std::tolower(uint8_t(c)));
        return true;
    }
    static const struct { const char *name; int32_t vk; uint8_t ch; } kNamed[] = {
        {"enter", 13, 13}, {"return", 13, 13}, {"esc", 27, 27}, {"escape", 27, 27}, {"space", 32, ' '},
        {"tab", 9, 9}, {"backspace", 8, 8}, {"delete", 46, 0}, {"left", 37, 0}, {"right", 39, 0},
        {"up", 38, 0}, {"down", 40, 0}, {"home", 36, 0}, {"end", 35, 0}, {"pageup", 33, 0},
        {"pagedown", 34, 0}, {"shift", 16, 0}, {"control", 17, 0}, {"ctrl", 17, 0}, {"option", 18, 0},
        {"alt", 18, 0},
    };
    std::string n = Lower(name);
    for (const auto &k : kNamed)
        if (n == k.name) {
            vk = k.vk;
            ch = k.ch;
            return true;
        }
    int32_t f = 0;
    if (n.size() >= 2 && n[0] == 'f' && ParseInt(n.substr(1), f, 1, 12)) {
        // F1 is 112, so "f5" gives 111 + 5 = 116.
        vk = 111 + f;
        ch = 0;
        return true;
    }
    return false;
}

long CScriptDriver::Load(const std::string &path, std::string &error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be read";
        return kErrFileNotFound;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str(), error);
}

// One bad line refuses the whole script: the list is emptied and none of it runs. The line number
// counts blank and '#' lines too, so it matches the file.
long CScriptDriver::Parse(const std::string &text, std::string &error) {
    commands_.clear();
    next_ = 0;
    std::stringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        Command c;
        c.line = number;
        std::stringstream words(line.substr(start));
        for (std::string w; words >> w;) c.words.push_back(w);
        size_t after = line.find_first_of(" \t", start);
        // Exactly one blank is skipped after the verb and further ones are kept: "text  hi" with
        // two blanks types " hi".
        if (after != std::string::npos && after + 1 <= line.size()) c.rest = line.substr(after + 1);
        std::string verb = Lower(c.words[0]);
        c.words[0] = verb;
        size_t n = c.words.size();
        int32_t v = 0, vk = 0;
        uint8_t ch = 0;
        bool ok = true;
        // v only serves the range check; Run converts the words again.
        auto xy = [&]() {
            return n >= 3 && ParseInt(c.words[1], v, -100000, 100000) && ParseInt(c.words[2], v, -100000, 100000);
        };
        if (verb == "wait") ok = n == 2 && ParseInt(c.words[1], v, 0, 1 << 30);
        else if (verb == "key") {
            ok = n >= 2 && KeyByName(c.words[1], vk, ch);
            for (size_t i = 2; ok && i < n; ++i) {
                std::string m = Lower(c.words[i]);
                // "ctrl" and "alt" are accepted as key names but not as modifiers.
                ok = m == "shift" || m == "control" || m == "option";
            }
        } else if (verb == "text") ok = n >= 2;
        else if (verb == "move") ok = n == 3 && xy();
        else if (verb == "press" || verb == "release" || verb == "click") {
            ok = n >= 3 && xy();
            // press and click: [right] then any of the modifiers; release: [right] only.
            for (size_t i = 3; ok && i < n; ++i) {
                std::string m = Lower(c.words[i]);
                bool modifier = m == "shift" || m == "control" || m == "option";
                ok = (m == "right" && i == 3) || (modifier && verb != "release");
            }
        }
        else if (verb == "drop") ok = n >= 2;
        else if (verb == "shot") ok = n == 2;
        else if (verb == "quit") ok = n == 1;
        else ok = false;
        if (!ok) {
            error = "line " + std::to_string(number) + ": cannot read \"" + line + "\"";
            commands_.clear();
            return kErrBadData;
        }
        commands_.push_back(std::move(c));
    }
    return kNoErr;
}

void CScriptDriver::Feed(COffscreenBackend &backend) {
    uint64_t now = backend.PeekMicros();
    for (;;) {
        // A wait holds the script, also when it is the last command.
        if (waiting_) {
            if (now < waitUntil_) return;
            waiting_ = false;
            ReleaseHeld(backend, clickHeld_);
        }
        if (next_ >= commands_.size()) {
            ReleaseHeld(backend, clickHeld_);
            ReleaseHeld(backend, pressHeld_);
            break;
        }
        const Command &c = commands_[next_++];
        if (c.words[0] == "wait") {
            waiting_ = true;
            // Milliseconds become micros, counted from this Feed's clock reading: "wait 200" at
            // 1,000,000 ends at 1,200,000.
            waitUntil_ = now + uint64_t(std::stoll(c.words[1])) * 1000;
            continue;
        }
        // A click's modifiers stay held through the wait after it, until the script goes on.
        ReleaseHeld(backend, clickHeld_);
        if (c.words[0] == "quit") {
            // Skips whatever follows, so later Feeds come straight to the quit stage.
            next_ = commands_.size();
            break;
        }
        Run(backend, c);
    }
    // The gaps are measured from the first Quit. With frequent pumping, Quits go out at about 0,
    // 10, 20, 30, 40 and 50 seconds, and the first Feed past 60 seconds exits with status 3.
    if (!quitSent_) {
        quitSent_ = true;
        quitAt_ = now;
    } else if (now - quitAt_ < uint64_t(quitRepeats_) * kQuitRepeat) {
        return;
    } else if (now - quitAt_ > kQuitGrace) {
        std::fprintf(stderr, "vorn: fatal: the script has ended but the program did not quit\n");
        std::fflush(stderr);
        std::exit(3);
    }
    ++quitRepeats_;
    BackendEvent q;
    q.kind = BackendEvent::Kind::Quit;
    backend.Inject(q);
}

// The list ends up empty, so callers may release again without sending a second key up.
void CScriptDriver::ReleaseHeld(COffscreenBackend &b, std::vector<int32_t> &held) {
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
        BackendEvent up;
        up.kind = BackendEvent::Kind::KeyUp;
        up.vk = *it;
        b.Inject(up);
    }
    held.clear();
}

void CScriptDriver::Run(COffscreenBackend &b, const Command &c) {
    const std::string &verb = c.words[0];
    auto num = [&](size_t i) { return int32_t(std::stol(c.words[i])); };
    if (verb == "key") {
        int32_t vk = 0;
        uint8_t ch = 0;
        KeyByName(c.words[1], vk, ch);
        bool shift = false, control = false, option = false;
        for (size_t i = 2; i < c.words.size(); ++i) {
            std::string m = Lower(c.words[i]);
            shift |= m == "shift";
            control |= m == "control";
            option |= m == "option";
        }
        // Only letters change with shift: "key a shift" sends 'A', while "key 1 shift" still sends
        // '1'.
        if (shift && ch >= 'a' && ch <= 'z') ch = uint8_t(ch - 'a' + 'A');
        b.InjectKey(vk, ch, shift, control, option);
    } else if (verb == "text") {
        b.InjectText(CIntlSupport::Utf8ToSys(c.rest));
    } else if (verb == "move") {
        b.InjectMove(num(1), num(2));
    } else if (verb == "press" || verb == "release" || verb == "click") {
        int32_t button = 1;
        std::vector<int32_t> modifiers;
        for (size_t i = 3; i < c.words.size(); ++i) {
            std::string m = Lower(c.words[i]);
            if (m == "right") button = 3;
            else modifiers.push_back(m == "shift" ? 16 : m == "control" ? 17 : 18);
        }
        if (verb != "release") {
            // An earlier press may still hold its modifiers; without this, a new press would
            // overwrite the list and their key ups would be lost.
            ReleaseHeld(b, pressHeld_);
            for (int32_t vk : modifiers) {
                BackendEvent down;
                down.kind = BackendEvent::Kind::KeyDown;
                down.vk = vk;
                b.Inject(down);
            }
        }
        b.InjectMove(num(1), num(2));
        // A click passes both tests and sends down, then up. Its modifiers went down before the
        // move, so both button events fall while they are held.
        if (verb != "release") b.InjectButton(num(1), num(2), button, true);
        if (verb != "press") b.InjectButton(num(1), num(2), button, false);
        if (verb == "press") pressHeld_ = modifiers;
        else if (verb == "click") clickHeld_ = modifiers;
        else ReleaseHeld(b, pressHeld_);
    } else if (verb == "drop") {
        // Each word is one path, so a path cannot contain blanks.
        b.InjectDrop(std::vector<std::string>(c.words.begin() + 1, c.words.end()));
    } else if (verb == "shot") {
        // A failed shot is only reported; the script goes on.
        if (long code = b.SaveFrame(c.words[1]); code != 0)
            std::fprintf(stderr, "vorn: script: line %d: shot %s failed (%ld)\n", c.line, c.words[1].c_str(), code);
    }
}
