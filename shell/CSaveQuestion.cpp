/*
 * Prepares the wording of the save question and puts it to the ask tablet. The constructor fetches
 * each text with a built-in fallback and checks the question's format before the name goes into
 * it; Ask then only passes the finished texts on.
 */
#include "shell/CSaveQuestion.h"

#include "kelvo/core/ResultCodes.h"
#include "shell/kit/AppString.h"
#include "shell/PendingServices.h"

#include <cstdio>
#include <vector>

namespace {
// Used when "prompt.dat" cannot be read, so a changed show is still offered for saving.
constexpr const char *kBuiltInQuestion = "Save the changes to the show \"%s\"?";
constexpr const char *kBuiltInUntitled = "Untitled";
}

bool CSaveQuestion::IsNameFormat(const std::string &format)
{
    int names = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        if (i + 1 >= format.size())
            return false;
        // Stepping over the second character makes "%%s" a plain percent sign and an "s", not a
        // name; "%5s" fails at the "5".
        char c = format[++i];
        if (c == 's')
            ++names;
        else if (c != '%')
            return false;
    }
    return names == 1;
}

CSaveQuestion::CSaveQuestion(const char *showName)
{
    name_ = showName ? showName : AppStringCopy(145, kBuiltInUntitled);
    std::string format = AppStringCopy(21, kBuiltInQuestion);
    if (!IsNameFormat(format))
        format = kBuiltInQuestion;
    // The name replaces the two characters of "%s", so this always suffices: 34 + 8 + 1 = 43 bytes
    // for the built-in texts, of which 41 are used.
    std::vector<char> buffer(format.size() + name_.size() + 1);
    std::snprintf(buffer.data(), buffer.size(), format.c_str(), name_.c_str());
    text_ = buffer.data();
    act_ = AppStringCopy(22, "Yes");
    dontAct_ = AppStringCopy(23, "No");
    cancel_ = AppStringCopy(24, "Cancel");
}

long CSaveQuestion::Ask() const
{
    long answer = PendingServices::AskTabletChoice(text_.c_str(), act_.c_str(), dontAct_.c_str(), cancel_.c_str());
    return answer == kNoErr || answer == kErrNo ? answer : kErrCancelled;
}
