// The readable text form of a window description:
//
//   object Quorvsform: TQuorvsform
//     Left = 280
//     Caption = 'Quorver'
//     Font.Style = [fsBold]
//     object Panel1: TPanel
//       ...
//     end
//   end
//
// Values: whole numbers, decimals, 'strings' ('' for a quote, #nn for a character code,
// joined by +), identifiers (True and False are booleans), sets [a, b] and string lists
// ('a' 'b'). "//" starts a comment.
#include <cctype>
#include <charconv>
#include <cstdlib>

#include "forms/stream/component_tree.h"

namespace forms::stream {
namespace {

// Keywords and booleans have no kind of their own: object, end and True all arrive as Ident and
// the parser tells them apart.
enum class Tok { Ident, Int, Float, String, Symbol, End };

// For a String the text is the decoded content, without quotes or # codes. A default token is End.
struct Token {
    Tok kind = Tok::End;
    std::string text;
    int line = 0;
};

// Cuts the text into tokens on demand; the position and line number are its whole state. It keeps
// a reference to the text, so the string must outlive it.
class Lexer {
public:
    explicit Lexer(const std::string& text) : s_(text) {}

    Token Next() {
        SkipSpace();
        Token t;
        // Taken after the blanks and before the token, so a string joined over several lines
        // reports the line where it begins.
        t.line = line_;
        // At the end of the text the token stays End, and further calls give End again.
        if (pos_ >= s_.size()) return t;
        char c = s_[pos_];
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::size_t start = pos_;
            // Dots belong to the word, so Font.Style is one token. The parser decides whether a
            // dotted word is allowed where it stands.
            while (pos_ < s_.size() &&
                   (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_' ||
                    s_[pos_] == '.'))
                ++pos_;
            t.kind = Tok::Ident;
            t.text = s_.substr(start, pos_ - start);
            return t;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '-') {
            // The first character is taken unseen, so a minus counts only in front: 5-3 gives the
            // tokens 5 and -3. Forms such as a lone minus or 1.2.3 pass here and fail in
            // ParseValue.
            std::size_t start = pos_++;
            bool isFloat = false;
            while (pos_ < s_.size() &&
                   (std::isdigit(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.')) {
                if (s_[pos_] == '.') isFloat = true;
                ++pos_;
            }
            t.kind = isFloat ? Tok::Float : Tok::Int;
            t.text = s_.substr(start, pos_ - start);
            return t;
        }
        if (c == '\'' || c == '#') {
            t.kind = Tok::String;
            t.text = StringLiteral();
            return t;
        }
        // Any other character becomes a symbol of its own, even one the grammar has no use for;
        // the parser rejects it with a line number.
        t.kind = Tok::Symbol;
        t.text = std::string(1, c);
        ++pos_;
        return t;
    }

    [[noreturn]] void Fail(const std::string& what, int line) const {
        throw FormatError("Line " + std::to_string(line) + ": " + what);
    }

private:
    // The only place that advances line_, which is enough because a raw newline inside quotes is
    // an error. A // comment stops in front of its newline, so the next round counts it. A single
    // slash is left to become a symbol.
    void SkipSpace() {
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos_;
            } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
                while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
            } else {
                break;
            }
        }
    }

    // 'abc''d'#13#10'x' as one string; pieces may be joined by "+" across lines.
    std::string StringLiteral() {
        std::string out;
        while (true) {
            if (pos_ < s_.size() && s_[pos_] == '\'') {
                ++pos_;
                while (true) {
                    if (pos_ >= s_.size() || s_[pos_] == '\n') Fail("unterminated string", line_);
                    if (s_[pos_] == '\'') {
                        // A doubled quote is looked for before the closing one is accepted:
                        // 'it''s' gives it's, while '' alone opens and closes an empty string.
                        if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {
                            out += '\'';
                            pos_ += 2;
                            continue;
                        }
                        ++pos_;
                        break;
                    }
                    out += s_[pos_++];
                }
            } else if (pos_ < s_.size() && s_[pos_] == '#') {
                ++pos_;
                std::size_t start = pos_;
                while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_])))
                    ++pos_;
                int code = 0;
                // An overflowing code is reported through ec instead of wrapping, so it is refused
                // just like #256 or a # without digits.
                auto [p, ec] = std::from_chars(s_.data() + start, s_.data() + pos_, code);
                (void)p;
                if (start == pos_ || ec != std::errc() || code < 0 || code > 255)
                    Fail("invalid character code", line_);
                // Each code adds exactly one byte: #200 appends the byte C8 (hex).
                out += static_cast<char>(code);
            } else {
                break;
            }
            // A "+" between pieces joins them.
            std::size_t save = pos_;
            // Saved with pos_ because SkipSpace may cross newlines while it looks for a plus.
            int saveLine = line_;
            SkipSpace();
            if (pos_ < s_.size() && s_[pos_] == '+') {
                ++pos_;
                SkipSpace();
                // Requiring a piece after the plus means the next round always finds a quote or a
                // #.
                if (pos_ >= s_.size() || (s_[pos_] != '\'' && s_[pos_] != '#'))
                    Fail("string expected after +", line_);
            } else if (pos_ < s_.size() && (s_[pos_] == '\'' || s_[pos_] == '#') && save == pos_) {
                // directly adjacent piece: 'a'#13'b'
            } else {
                // Without a plus, blanks end the literal, so ('a' 'b') holds two strings but
                // ('a'#13'b') holds one. The next token skips the same blanks again, so restoring
                // pos_ without line_ would count their newlines twice.
                pos_ = save;
                line_ = saveLine;
                break;
            }
        }
        return out;
    }

    const std::string& s_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

// Recursive descent with one token of lookahead. The constructor loads the first token, and each
// parsing method starts with tok_ on its first token and leaves it on the one after its last.
class Parser {
public:
    explicit Parser(const std::string& text) : lex_(text) { Advance(); }

    ObjectNode Document() {
        ObjectNode root = Object(0);
        // One root object is the whole document; comments and blanks after it are gone already, as
        // the lexer skips them.
        if (tok_.kind != Tok::End) Fail("text after the last end");
        return root;
    }

private:
    void Advance() { tok_ = lex_.Next(); }
    // Reports the line of the current token, so a check has to fail before Advance to name the
    // right place.
    [[noreturn]] void Fail(const std::string& what) { lex_.Fail(what, tok_.line); }
    // Only the token is lowered, so w must be given in lower case. OBJECT and Object both match
    // "object".
    bool IsWord(const char* w) const {
        if (tok_.kind != Tok::Ident) return false;
        std::string a = tok_.text, b = w;
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
        return true;
    }
    bool IsSymbol(char c) const { return tok_.kind == Tok::Symbol && tok_.text[0] == c; }
    void Expect(char c) {
        if (!IsSymbol(c)) Fail(std::string("'") + c + "' expected");
        Advance();
    }
    std::string Identifier(const char* what) {
        // Names, classes and set members take no dots, though the lexer lets them through;
        // Panel1.Left fails here.
        if (tok_.kind != Tok::Ident || !IsIdentifier(tok_.text)) Fail(std::string(what) + " expected");
        // Copied first, because Advance overwrites tok_.
        std::string s = tok_.text;
        Advance();
        return s;
    }

    ObjectNode Object(int depth) {
        // The same limit as in the binary form: the root is at depth 0 and depth 33 fails.
        if (depth > kMaxDepth) Fail("objects nested too deeply");
        if (!IsWord("object")) Fail("'object' expected");
        Advance();
        ObjectNode node;
        // One word is not enough to tell a name from a class. In "object Panel1: TPanel" the colon
        // makes it the name; in "object TPanel" it is the class and the name stays empty.
        std::string first = Identifier("name or class");
        if (IsSymbol(':')) {
            Advance();
            node.name = first;
            node.className = Identifier("class name");
        } else {
            node.className = first;
        }
        // Both keywords are tested before property names, so no property can be called end or
        // object, in any letter case.
        while (!IsWord("end")) {
            if (tok_.kind == Tok::End) Fail("'end' expected");
            if (IsWord("object")) {
                // Children may stand between properties. The two go into separate lists, each in
                // its own order, and how they were mixed is not kept.
                node.children.push_back(Object(depth + 1));
                continue;
            }
            if (tok_.kind != Tok::Ident || !IsPropertyName(tok_.text)) Fail("property name expected");
            Property p;
            p.name = tok_.text;
            Advance();
            Expect('=');
            p.value = ParseValue();
            node.properties.push_back(std::move(p));
        }
        Advance();
        return node;
    }

    Value ParseValue() {
        // A copy, since the text is still needed after Advance has replaced tok_.
        Token t = tok_;
        switch (t.kind) {
        case Tok::Int: {
            std::int64_t v = 0;
            auto [p, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
            // The number must use up the whole token and fit in 64 bits: a lone minus fails, and
            // so does 9223372036854775808, one above the largest value.
            if (ec != std::errc() || p != t.text.data() + t.text.size()) Fail("invalid number");
            Advance();
            return Value::Int(v);
        }
        case Tok::Float: {
            char* end = nullptr;
            double d = std::strtod(t.text.c_str(), &end);
            // strtod stops early at a second point, so 1.2.3 leaves text over and is refused.
            if (end != t.text.c_str() + t.text.size()) Fail("invalid number");
            Advance();
            return Value::Float(d);
        }
        case Tok::String: Advance(); return Value::String(t.text);
        case Tok::Ident:
            if (!IsIdentifier(t.text)) Fail("invalid identifier");
            Advance();
            // Unlike the keywords, these match in exact case: true in lower case becomes an Ident
            // value.
            if (t.text == "True" || t.text == "False") return Value::Bool(t.text == "True");
            return Value::Ident(t.text);
        case Tok::Symbol:
            if (IsSymbol('[')) {
                Advance();
                std::vector<std::string> items;
                // A comma is demanded before each member except the first, so [] is an empty set
                // and [a,] fails on the bracket where a member is due.
                while (!IsSymbol(']')) {
                    if (!items.empty()) Expect(',');
                    items.push_back(Identifier("set member"));
                }
                Advance();
                return Value::Set(std::move(items));
            }
            if (IsSymbol('(')) {
                Advance();
                std::vector<std::string> items;
                // Entries follow one another without commas, and pieces joined by + already arrive
                // as one token. An empty pair of brackets gives an empty list.
                while (!IsSymbol(')')) {
                    if (tok_.kind != Tok::String) Fail("string expected in list");
                    items.push_back(tok_.text);
                    Advance();
                }
                Advance();
                return Value::List(std::move(items));
            }
            Fail("value expected");
        case Tok::End: Fail("value expected");
        }
        Fail("value expected");
    }

    Lexer lex_;
    Token tok_;
};

}  // namespace

// The parser lives only for this expression, so its reference to the text stays valid throughout.
ObjectNode ParseText(const std::string& text) { return Parser(text).Document(); }

}  // namespace forms::stream
