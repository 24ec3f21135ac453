#include "server/ScriptSplitter.h"

#include <cctype>

#include "server/sql/Ascii.h"

namespace orbex::server {

namespace {

bool isSlashLine(const std::string& s, std::size_t lineStart, std::size_t& lineEnd)
{
    std::size_t i = lineStart;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    if (i >= s.size() || s[i] != '/')
        return false;
    ++i;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r'))
        ++i;
    if (i < s.size() && s[i] != '\n')
        return false;
    lineEnd = i; // at the '\n' or the end
    return true;
}

std::string upperWord(const std::string& s, std::size_t& i)
{
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    std::string word;
    while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_'))
        word += sql::asciiUpper(s[i++]);
    return word;
}

// Whether the statement starting at i (past its leading comments) is a PL/SQL block.
bool startsBlock(const std::string& s, std::size_t i)
{
    std::string word = upperWord(s, i);
    if (word == "BEGIN" || word == "DECLARE")
        return true;
    if (word != "CREATE")
        return false;
    word = upperWord(s, i);
    if (word == "OR") {
        upperWord(s, i); // REPLACE
        word = upperWord(s, i);
    }
    return word == "PROCEDURE" || word == "FUNCTION" || word == "PACKAGE" || word == "TRIGGER"
           || word == "TYPE";
}

std::string trimmedRight(std::string text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

} // namespace

std::vector<ScriptStatement> splitScript(const std::string& s)
{
    std::vector<ScriptStatement> statements;
    std::size_t i = 0;
    int line = 1;
    const std::size_t n = s.size();

    auto atLineStart = [&](std::size_t pos) { return pos == 0 || s[pos - 1] == '\n'; };

    while (i < n) {
        // Between statements: blanks, comments and stray "/" lines.
        if (s[i] == '\n') {
            ++line;
            ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(s[i]))) {
            ++i;
            continue;
        }
        std::size_t slashEnd = 0;
        if (atLineStart(i) && isSlashLine(s, i, slashEnd)) {
            i = slashEnd;
            continue;
        }
        if (s.compare(i, 2, "--") == 0) {
            while (i < n && s[i] != '\n')
                ++i;
            continue;
        }
        if (s.compare(i, 2, "/*") == 0) {
            const std::size_t close = s.find("*/", i + 2);
            const std::size_t end = close == std::string::npos ? n : close + 2;
            for (std::size_t k = i; k < end; ++k)
                line += s[k] == '\n';
            i = end;
            continue;
        }
        if (s[i] == ';') { // an empty statement
            ++i;
            continue;
        }

        // A statement starts here.
        const std::size_t start = i;
        const int startLine = line;
        const bool block = startsBlock(s, i);
        std::size_t end = n;    // end of the statement's text
        std::size_t resume = n; // where scanning continues
        while (i < n) {
            const char c = s[i];
            if (c == '\n') {
                ++line;
                ++i;
                std::size_t lineEnd = 0;
                if (i < n && isSlashLine(s, i, lineEnd)) {
                    end = i;
                    resume = lineEnd;
                    break;
                }
                continue;
            }
            if (c == '\'' || c == '"') {
                ++i;
                while (i < n) {
                    if (s[i] == '\n')
                        ++line;
                    if (s[i] == c) {
                        if (c == '\'' && i + 1 < n && s[i + 1] == '\'') {
                            i += 2;
                            continue;
                        }
                        break;
                    }
                    ++i;
                }
                ++i;
                continue;
            }
            if (s.compare(i, 2, "--") == 0) {
                while (i < n && s[i] != '\n')
                    ++i;
                continue;
            }
            if (s.compare(i, 2, "/*") == 0) {
                const std::size_t close = s.find("*/", i + 2);
                const std::size_t stop = close == std::string::npos ? n : close + 2;
                for (std::size_t k = i; k < stop; ++k)
                    line += s[k] == '\n';
                i = stop;
                continue;
            }
            if (c == ';' && !block) {
                end = i;
                resume = i + 1;
                break;
            }
            ++i;
        }
        std::string text = trimmedRight(s.substr(start, (end > n ? n : end) - start));
        if (!text.empty())
            statements.push_back({std::move(text), startLine});
        i = resume;
    }
    return statements;
}

} // namespace orbex::server
