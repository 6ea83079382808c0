// The command-line tokenizer on arbitrary text, both as the text after the
// program's path and as the arguments the program was started with (the
// input split at NUL bytes). Parameters are recorded, not acted on. Every
// parameter has a name, and no '"' in it or its value, nor '=' in the name; and
// arguments free of '"' come through one parameter each, split at their first
// '=' (later '=' are dropped), the nameless ones left out.
#include "framework/app/KorvoAppBase.h"
#include "platform/system/Process.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

using Params = std::vector<std::pair<std::string, std::string>>;

class Recorder : public Korvo::KorvoAppBase {
public:
    void StartCursorThread() override {}
    void HandleCommandLineParam(const std::string& name, const std::string& value) override
    {
        mParams.emplace_back(name, value);
    }
    Params mParams;
};

// What one argument without '"' gives.
void Expect(const std::string& arg, Params& out)
{
    const std::size_t eq = arg.find('=');
    std::string name = arg.substr(0, eq);
    std::string value;
    if (eq != std::string::npos) {
        for (char c : arg.substr(eq + 1))
            if (c != '=')
                value += c;
    }
    if (!name.empty())
        out.emplace_back(std::move(name), std::move(value));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static Recorder app;
    const std::string text(reinterpret_cast<const char*>(data), size);

    app.mParams.clear();
    app.ParseCommandLineText(text);
    std::size_t total = 0;
    for (const auto& [name, value] : app.mParams) {
        Check(!name.empty() && name.find_first_of("=\"") == std::string::npos && value.find('"') == std::string::npos);
        total += name.size() + value.size();
    }
    Check(total <= size && app.mParams.size() <= size);

    // The same bytes as arguments, after a program path with a blank in it.
    std::vector<std::string> args{"/opt/my game/korvo"};
    bool quoted = false;
    for (std::size_t start = 0; start <= size;) {
        const std::size_t end = std::min(text.find('\0', start), size);
        args.push_back(text.substr(start, end - start));
        quoted = quoted || args.back().find('"') != std::string::npos;
        start = end + 1;
    }
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    platform::SetCommandLineArgs(static_cast<int>(argv.size()), argv.data());
    app.mParams.clear();
    app.ParseCommandLine();
    if (!quoted) {
        Params expected;
        for (std::size_t i = 1; i < args.size(); ++i)
            Expect(args[i], expected);
        Check(app.mParams == expected);
    }
    return 0;
}
