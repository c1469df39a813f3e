// The question asked before a changed show is replaced or the program quits: save, don't save, cancel.
//
// The ask tablet shows the texts it is given without copying them, and every application string shares
// one buffer, so the question keeps its own copy of each of its five texts (the question, the show's
// name, the three buttons) until the tablet returns.
#pragma once

#include <string>

class CSaveQuestion {
public:
    // The show's name as the document commands give it; null takes the untitled name.
    explicit CSaveQuestion(const char *showName);

    // 0 save, 26 don't save, 24 cancel (also whatever else the tablet answers).
    long Ask() const;

    const std::string &Text() const { return text_; }
    const std::string &Name() const { return name_; }
    const std::string &Act() const { return act_; }
    const std::string &DontAct() const { return dontAct_; }
    const std::string &Cancel() const { return cancel_; }

    // True when the format takes exactly one "%s" and nothing else but "%%": only such a format may be
    // given the name, whatever the resource file holds.
    static bool IsNameFormat(const std::string &format);

private:
    std::string name_, text_, act_, dontAct_, cancel_;
};
