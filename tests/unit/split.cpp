/*
 * Reads argument 0 by its own plain rule: it runs to a closing quote, or else to the first blank.
 * Each later argument is built after skipping blanks, with backslashes counted and then resolved
 * against the character that follows them.
 */
#include "split.h"

std::vector<std::string> splitCommandLine(const std::string& line, bool stayQuoted) {
    std::vector<std::string> out;
    size_t i = 0, n = line.size();
    std::string arg0;
    if (i < n && line[i] == '"') {
        for (i++; i < n && line[i] != '"'; i++) arg0 += line[i];
        // Skips the closing quote if there is one; an unclosed quote makes argument 0 run to the
        // end of the line.
        if (i < n) i++;
    } else {
        for (; i < n && line[i] != ' ' && line[i] != '\t'; i++) arg0 += line[i];
    }
    out.push_back(arg0);
    for (;;) {
        while (i < n && (line[i] == ' ' || line[i] == '\t')) i++;
        if (i >= n) break;
        std::string arg;
        bool quoted = false;
        while (i < n && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            size_t slashes = 0;
            while (i < n && line[i] == '\\') slashes++, i++;
            if (i < n && line[i] == '"') {
                // Backslashes before a quote are halved, and an odd count makes the quote literal:
                // three backslashes and a quote give one backslash and a quote.
                arg.append(slashes / 2, '\\');
                if (slashes % 2) {
                    arg += '"';
                } else if (quoted && i + 1 < n && line[i + 1] == '"') {
                    arg += '"';  // "" inside quotes is a literal quote
                    i++;
                    if (!stayQuoted) quoted = false;
                } else {
                    quoted = !quoted;
                }
                i++;
            } else {
                // Backslashes not followed by a quote are all kept.
                arg.append(slashes, '\\');
                // The blank test is repeated because the backslashes may be followed by a blank
                // that ends the argument. An argument that starts with "" still reaches the push
                // below as an empty string.
                if (i < n && (quoted || (line[i] != ' ' && line[i] != '\t'))) arg += line[i++];
            }
        }
        out.push_back(arg);
    }
    return out;
}
