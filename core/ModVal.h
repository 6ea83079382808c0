// Live tuning: constants written through the tuning macro can be changed while
// the program runs by editing their source file and re-parsing it.
//
// A tuning site is the string literal the macro compiles into the program:
// "KORVO_KORVOMODVAL" + source path + counter + "," + line. The literal's address
// identifies the site; its value record lives in a table keyed by that address,
// so the literal itself is never written to.
#pragma once

#include <cstddef>
#include <string>

struct ModValRecord {
    bool mSet = false;
    int mInt = 0;
    double mFloat = 0.0;
    std::string mText;
};

// The compiled default until a re-parse has given the site a value.
int GetModValInt(const char* site, int defaultValue);
double GetModValFloat(const char* site, float defaultValue);

// Re-reads the source files of the sites in use and applies the values found
// there. True when a file changed since the last look; false otherwise (with a
// warning box) and after an error (with an error box).
bool ReparseModValues();

void ModValRegisterSite(const char* site);
ModValRecord* ModValPatchSite(const char* site);
// The site's value record, or null while the site is unregistered.
const ModValRecord* ModValFindRecord(const char* site);

// Splits "path<counter>,<line>" into its parts; text keeps only the path.
bool ModValParseCounter(std::string& text, int& counter, int& line);
const char* ModValFindTag(const char* tag, const char* block, std::size_t length, const char* from);
bool ModValScanBlock(const char* block, std::size_t length);
bool ModValScanModule();
bool ModValParseString(const char* text, std::string& out);
bool ModValParseNumber(const char* text, int& out);

// Forgets every file entry and the re-parse state (at exit; tests use it to start afresh).
void ModValShutdown();

#define KORVO_MODVAL_STR2(x) #x
#define KORVO_MODVAL_STR(x) KORVO_MODVAL_STR2(x)
#define KORVO_MODVAL_SITE(counter) \
    ("KORVO_" "KORVOMODVAL" __FILE__ KORVO_MODVAL_STR(counter) "," KORVO_MODVAL_STR(__LINE__))
// A file defines its one-letter tuning macro over these, for example
// #define M(x) KORVO_MODVAL_FLOAT(x), and writes M(0.25f) where the constant stands.
#define KORVO_MODVAL_INT(value) GetModValInt(KORVO_MODVAL_SITE(__COUNTER__), (value))
#define KORVO_MODVAL_FLOAT(value) GetModValFloat(KORVO_MODVAL_SITE(__COUNTER__), (value))
