// The image library's options and identity texts, set once at start; kept so that tests can read them back.
#pragma once

#include <cstdint>
#include <string>

class CPixwell_Options {
public:
    static void Set_Option_EnablePSFilterPlugins(uint8_t on) { psFilterPlugins = on; }
    static void Set_Option_AlwaysSavePSImportedImagesToTempFile(uint8_t on) { psImportsToTempFile = on; }
    static void Set_Option_PrintGreetingCards(uint8_t on) { greetingCards = on; }
    static void Set_Option_EnablePrintToFile(uint8_t on) { printToFile = on; }

    static inline uint8_t psFilterPlugins = 0;
    static inline uint8_t psImportsToTempFile = 0;
    static inline uint8_t greetingCards = 0;
    static inline uint8_t printToFile = 0;
};

class CPixwell_Strings {
public:
    // A Mac path ("ornaos:os:pixwell"): the library's own folder, relative to the application.
    static void Set_Pixwell_MacPathname_String(const char *text) { macPathname = text ? text : ""; }
    // Shown in the library's own dialogs.
    static void Set_ApplicationName_String(const char *text) { applicationName = text ? text : ""; }
    static void Set_Application_Signature(const char *text) { signature = text ? text : ""; }

    static inline std::string macPathname;
    static inline std::string applicationName;
    static inline std::string signature;
};
