// aloft in the browser: the page calls main with the scene, seed and settings file it wants
// (web/site/index.html); the frames then run on the browser's animation frames.

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/web/WebDriver.h"

int main(int argc, char** argv) {
    aloft::WebOptions o;
    for (int i = 1; i < argc; ++i) {
        // A flag that needs a value but stands last matches none of the branches with hasValue, so
        // it ends as an unknown argument with exit code 2.
        const std::string flag = argv[i];
        const bool hasValue = i + 1 < argc;
        if (flag == "--scene" && hasValue) {
            o.scene = argv[++i];
        } else if (flag == "--settings" && hasValue) {
            o.settings = argv[++i];
        } else if (flag == "--seed" && hasValue) {
            const std::string text = argv[++i];
            char* end = nullptr;
            errno = 0;
            o.seed = std::strtoull(text.c_str(), &end, 10);
            // strtoull takes a minus sign and wraps, so "-1" would become 18446744073709551615:
            // the sign is refused by hand. A stop before the end of the text catches "12x", and
            // ERANGE catches a number past 64 bits, which is why errno is cleared before the call.
            if (text.empty() || *end != '\0' || errno == ERANGE || text[0] == '-') {
                std::cerr << "aloft: --seed: expected a whole number, got '" << text << "'\n";
                return 2;
            }
        } else if (flag == "--frames" && hasValue) {
            const std::string text = argv[++i];
            char* end = nullptr;
            o.frames = std::strtoll(text.c_str(), &end, 10);
            if (text.empty() || *end != '\0' || o.frames < 0) {
                std::cerr << "aloft: --frames: expected a whole number, got '" << text << "'\n";
                return 2;
            }
        } else if (flag == "--fixed-step") {
            o.fixedStep = true;
        } else {
            std::cerr << "aloft: unknown argument '" << flag << "'\n";
            return 2;
        }
    }
    return aloft::StartWeb(o);
}
