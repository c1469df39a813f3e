// Fills a resource text used as a format with the arguments its caller expects, and nothing else.
//
// Texts come from resource files the user can edit, so they are never handed to printf: each "%d" or
// "%s" takes the next argument when that argument is of the matching kind, "%%" gives '%', and every
// other '%' sequence, or a specifier with no argument left for it, stands as written.
#pragma once

#include <initializer_list>
#include <string>

struct CFormatArg {
    CFormatArg(long n) : isNumber(true), number(n) {}
    CFormatArg(int n) : isNumber(true), number(n) {}
    CFormatArg(const char *s) : text(s ? s : "") {}
    CFormatArg(const std::string &s) : text(s) {}

    bool isNumber = false;
    long number = 0;
    std::string text;
};

std::string FillFormat(const std::string &format, std::initializer_list<CFormatArg> args);
