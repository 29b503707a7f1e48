#include "script.h"

#include <wchar.h>

#include <map>

namespace {

bool isQuote(wchar_t c) { return c == 0x0027 || c == 0x2018 || c == 0x2019 || c == 0x201A || c == 0x201B; }
bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }
bool isNameChar(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_';
}

struct Token {
    enum Kind { Variable, Member, Word, Literal, Open, Close, Assign } kind;
    std::wstring text;
};

// True when the token is of kind and, for a name, is `name` in any case.
bool is(const Token& t, Token::Kind kind, const wchar_t* name = nullptr) {
    return t.kind == kind && (!name || _wcsicmp(t.text.c_str(), name) == 0);
}

std::wstring lower(std::wstring s) {
    for (wchar_t& c : s)
        if (c >= L'A' && c <= L'Z') c = wchar_t(c - L'A' + L'a');
    return s;
}

// Splits the script into statements (at ';' outside literals) of tokens.
bool tokenize(const std::wstring& s, std::vector<std::vector<Token>>& statements, std::wstring& why) {
    statements.assign(1, {});
    for (size_t i = 0; i < s.size();) {
        wchar_t c = s[i];
        std::vector<Token>& st = statements.back();
        if (isBlank(c)) {
            i++;
        } else if (c == L';') {
            statements.emplace_back();
            i++;
        } else if (isQuote(c)) {
            std::wstring text;
            if (!readLiteral(s, i, text, &i, why)) return false;
            st.push_back({Token::Literal, text});
        } else if (c == L'(' || c == L')' || c == L'=') {
            st.push_back({c == L'(' ? Token::Open : c == L')' ? Token::Close : Token::Assign, std::wstring(1, c)});
            i++;
        } else if ((c == L'$' || (c == L'.' && !st.empty() && is(st.back(), Token::Variable))) && i + 1 < s.size() &&
                   isNameChar(s[i + 1])) {
            size_t from = ++i;
            while (i < s.size() && isNameChar(s[i])) i++;
            st.push_back({c == L'$' ? Token::Variable : Token::Member, s.substr(from, i - from)});
        } else {
            size_t from = i;
            while (i < s.size() && !isBlank(s[i]) && !isQuote(s[i]) && !wcschr(L";()=$", s[i])) i++;
            if (i == from) i++;  // a lone '$' or '.': a word the statements never take
            st.push_back({Token::Word, s.substr(from, i - from)});
        }
    }
    return true;
}

bool isNumber(const std::wstring& s) {
    if (s.empty()) return false;
    for (wchar_t c : s)
        if (c < L'0' || c > L'9') return false;
    return true;
}

// What the script's variables hold: the shell object, or a shortcut.
struct Variables {
    std::map<std::wstring, int> held;  // by lower-cased name: -1 the shell, else an index into shortcuts
    std::vector<Shortcut> shortcuts;
    bool shell(const Token& t) const {
        auto it = held.find(lower(t.text));
        return it != held.end() && it->second < 0;
    }
    Shortcut* shortcut(const Token& t) {
        auto it = held.find(lower(t.text));
        return it != held.end() && it->second >= 0 ? &shortcuts[size_t(it->second)] : nullptr;
    }
};

// Remove-Item -LiteralPath '...' with exactly -Recurse, -Force and
// -ErrorAction SilentlyContinue, in any order: what the double carries out.
bool removal(const std::vector<Token>& t, std::wstring& path) {
    if (t.size() != 7 || !is(t[0], Token::Word, L"Remove-Item")) return false;
    bool literal = false, recurse = false, force = false, silent = false;
    for (size_t i = 1; i < t.size(); i++) {
        if (is(t[i], Token::Word, L"-LiteralPath") && i + 1 < t.size() && is(t[i + 1], Token::Literal) && !literal) {
            path = t[++i].text;
            literal = true;
        } else if (is(t[i], Token::Word, L"-Recurse") && !recurse) {
            recurse = true;
        } else if (is(t[i], Token::Word, L"-Force") && !force) {
            force = true;
        } else if (is(t[i], Token::Word, L"-ErrorAction") && i + 1 < t.size() &&
                   is(t[i + 1], Token::Word, L"SilentlyContinue") && !silent) {
            i++;
            silent = true;
        } else {
            return false;
        }
    }
    return literal && recurse && force && silent;
}

// One statement into vars and actions; false when it is none the double knows.
bool statement(const std::vector<Token>& t, Variables& vars, std::vector<Action>& actions) {
    static const wchar_t* const properties[] = {L"TargetPath", L"WorkingDirectory", L"IconLocation", L"Description"};
    size_t n = t.size();
    if (n == 5 && is(t[0], Token::Variable) && is(t[1], Token::Assign) && is(t[2], Token::Word, L"New-Object") &&
        is(t[3], Token::Word, L"-ComObject") && is(t[4], Token::Word, L"WScript.Shell")) {
        vars.held[lower(t[0].text)] = -1;
        return true;
    }
    if (n == 7 && is(t[0], Token::Variable) && is(t[1], Token::Assign) && vars.shell(t[2]) &&
        is(t[3], Token::Member, L"CreateShortcut") && is(t[4], Token::Open) && is(t[5], Token::Literal) &&
        is(t[6], Token::Close)) {
        vars.shortcuts.push_back(Shortcut());
        vars.shortcuts.back().path = t[5].text;
        vars.held[lower(t[0].text)] = int(vars.shortcuts.size() - 1);
        return true;
    }
    if (n == 4 && vars.shortcut(t[0]) && is(t[1], Token::Member) && is(t[2], Token::Assign) &&
        is(t[3], Token::Literal)) {
        Shortcut& s = *vars.shortcut(t[0]);
        std::wstring* fields[] = {&s.targetPath, &s.workingDirectory, &s.iconLocation, &s.description};
        for (size_t i = 0; i < 4; i++)
            if (is(t[1], Token::Member, properties[i])) {
                *fields[i] = t[3].text;
                return true;
            }
        return false;
    }
    if (n == 4 && vars.shortcut(t[0]) && is(t[1], Token::Member, L"Save") && is(t[2], Token::Open) &&
        is(t[3], Token::Close)) {
        Action a;
        a.shortcut = *vars.shortcut(t[0]);
        actions.push_back(a);
        return true;
    }
    if (n == 3 && is(t[0], Token::Word, L"Start-Sleep") && is(t[1], Token::Word, L"-Milliseconds") &&
        is(t[2], Token::Word) && isNumber(t[2].text) && t[2].text.size() < 10) {
        Action a;
        a.kind = Action::Sleep;
        a.ms = wcstoll(t[2].text.c_str(), nullptr, 10);
        actions.push_back(a);
        return true;
    }
    Action a;
    a.kind = Action::Remove;
    if (!removal(t, a.path)) return false;
    actions.push_back(a);
    return true;
}

}  // namespace

bool readLiteral(const std::wstring& s, size_t at, std::wstring& text, size_t* end, std::wstring& why) {
    text.clear();
    for (size_t i = at + 1; i < s.size(); i++) {
        if (!isQuote(s[i])) {
            text += s[i];
        } else if (i + 1 < s.size() && isQuote(s[i + 1])) {
            text += s[++i];
        } else {
            *end = i + 1;
            return true;
        }
    }
    why = L"the literal opened at offset " + std::to_wstring(at) + L" never ends";
    return false;
}

bool readScript(const std::wstring& script, std::vector<Action>& actions, std::wstring& why) {
    std::vector<std::vector<Token>> statements;
    if (!tokenize(script, statements, why)) return false;
    Variables vars;
    for (size_t i = 0; i < statements.size(); i++) {
        if (statements[i].empty()) continue;
        if (!statement(statements[i], vars, actions)) {
            why = L"statement " + std::to_wstring(i + 1) + L" is none the double knows";
            return false;
        }
    }
    return true;
}
