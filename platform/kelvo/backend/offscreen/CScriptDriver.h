// Feeds a VORN_SCRIPT file's commands into the offscreen back end as the program pumps input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class COffscreenBackend;

class CScriptDriver {
public:
    // Parses the whole file; 0, or a code with the line's fault in `error`.
    long Load(const std::string &path, std::string &error);
    long Parse(const std::string &text, std::string &error);

    // Runs every command that is due by the back end's clock. After the last one, the program is asked to
    // quit; one that does not quit within a minute of driven time is stopped with a fatal message.
    void Feed(COffscreenBackend &backend);
    bool Done() const { return next_ >= commands_.size(); }

    // A key name of the scripts: a letter or digit, Enter, Esc, Space, Tab, Backspace, Delete, the arrows,
    // Home, End, PageUp, PageDown, F1..F12, and for VORN_START_KEYS also Shift, Control, Option (any case).
    // ch is the character the key types without shift (0 for none).
    static bool KeyByName(const std::string &name, int32_t &vk, uint8_t &ch);

private:
    struct Command {
        int line = 0;
        std::vector<std::string> words;
        std::string rest;  // the text after the command word, for `text`
    };
    void Run(COffscreenBackend &backend, const Command &command);
    // Key ups for the modifiers held, last down first up.
    static void ReleaseHeld(COffscreenBackend &backend, std::vector<int32_t> &held);

    std::vector<Command> commands_;
    size_t next_ = 0;
    uint64_t waitUntil_ = 0;
    bool waiting_ = false;
    bool quitSent_ = false;
    uint64_t quitAt_ = 0;
    int quitRepeats_ = 0;
    // Modifiers of the last press, held until its release, and of the last click, held until the
    // script goes on after it (the end of the next wait, or the next command).
    std::vector<int32_t> pressHeld_;
    std::vector<int32_t> clickHeld_;
};
