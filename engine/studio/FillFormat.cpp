/*
 * Copies the format from left to right in one pass, putting in arguments in their order. Inserted
 * text is not scanned again, so a '%' inside an argument stays.
 */
#include "engine/studio/FillFormat.h"

#include <vector>

std::string FillFormat(const std::string &format, std::initializer_list<CFormatArg> args)
{
    const std::vector<CFormatArg> list(args);
    size_t next = 0;
    std::string out;
    out.reserve(format.size() + 32);
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        const char spec = format[i + 1];
        if (spec == '%') {
            out += '%';
            ++i;
            continue;
        }
        const bool wanted = next < list.size() && ((spec == 'd' && list[next].isNumber) ||
                                                   (spec == 's' && !list[next].isNumber));
        if (!wanted) {
            // Only the '%' is copied and the argument is kept for a later match: "%s %d" with just
            // the number 5 gives "%s 5".
            out += c;
            continue;
        }
        out += spec == 'd' ? std::to_string(list[next].number) : list[next].text;
        ++next;
        ++i;
    }
    return out;
}
