// mknatives: makes the script interface's Java classes and the game's native
// registration rows from the declarations of java/interface/*.natives, so the
// two cannot differ and every native a modder calls carries its parameters'
// names, its meaning and its failure value.
//
//   mknatives <java folder> <rows folder> <Class.natives>...
//
// writes <java folder>/<Class>.java for each declaration file and
// <rows folder>/<table>.inc for each table it names. A slip in a file is
// told as file:line and nothing is written.
//
// The lines of a declaration file (blank lines and '#' comments aside):
//   class <Name> [extends <Base>]    the Java class; Name is the file's name
//   about <text>                     its documentation (more lines add to it)
//   java <member>                    a Java member written as it stands
//                                    (fields, constructors)
//   table <array>                    the C++ array the natives below fill
//   native [static] <type> <Name>(<type> <name>, ...) = <function> [fails <value>]
//       <meaning>                    one indented line: what the native does
//       on failure: <text>           optional: what it answers when it fails
//
// Types: void, boolean, int, float, String, Object and float[]. <function> is
// the C++ function the native's row reaches through the shared entry;
// "fails <value>" (a boolean, int or float literal) is the value the entry
// answers when it refuses the call, where that is not the type's own (false,
// 0, -1.0, null). Text may name Java words in backquotes (`actorFlags`).

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Param {
    std::string type;
    std::string name;
};

struct Native {
    int line = 0;
    bool bStatic = false;
    std::string ret;
    std::string name;
    std::vector<Param> params;
    std::string function;
    std::string fails;  // empty: the type's own refusal value
    std::string meaning;
    std::string failure;  // the "on failure" text, empty when none
    std::string table;
};

struct Decl {
    std::string path;
    std::string className;
    std::string base;
    std::string about;
    std::vector<std::string> members;
    std::vector<std::string> tables;  // in order of first use
    std::map<std::string, int> tableLine;
    std::vector<Native> natives;
};

bool bFailed = false;

void Fail(const std::string& path, int line, const std::string& what)
{
    std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), line, what.c_str());
    bFailed = true;
}

std::string Trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

bool IsIdentifier(const std::string& s)
{
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

bool IsJavaKeyword(const std::string& s)
{
    static const std::set<std::string> words = {
        "abstract", "assert", "boolean", "break", "byte", "case", "catch", "char", "class", "const", "continue",
        "default", "do", "double", "else", "enum", "extends", "final", "finally", "float", "for", "goto", "if",
        "implements", "import", "instanceof", "int", "interface", "long", "native", "new", "package", "private",
        "protected", "public", "return", "short", "static", "strictfp", "super", "switch", "synchronized", "this",
        "throw", "throws", "transient", "try", "void", "volatile", "true", "false", "null", "var", "record", "yield"};
    return words.count(s) != 0;
}

// The JNI descriptor of a Java type; empty for a type the natives do not take.
std::string Descriptor(const std::string& type, bool bReturn)
{
    if (type == "void") return bReturn ? "V" : "";
    if (type == "boolean") return "Z";
    if (type == "int") return "I";
    if (type == "float") return "F";
    if (type == "String") return "Ljava/lang/String;";
    if (type == "Object") return "Ljava/lang/Object;";
    if (type == "float[]") return "[F";
    return "";
}

std::string Signature(const Native& n)
{
    std::string s = "(";
    for (const Param& p : n.params) s += Descriptor(p.type, false);
    return s + ")" + Descriptor(n.ret, true);
}

// A whole decimal integer that fits a Java int.
bool IsInt(const std::string& s)
{
    if (s.empty()) return false;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    return *end == '\0' && v >= -2147483648LL && v <= 2147483647LL && s.find_first_of(" +") == std::string::npos;
}

// A finite decimal number written with a point (-2.0, -98765.43).
bool IsFloat(const std::string& s)
{
    if (s.empty() || s.find('.') == std::string::npos) return false;
    for (char c : s)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-')) return false;
    char* end = nullptr;
    std::strtod(s.c_str(), &end);
    return *end == '\0';
}

// "native [static] <type> <Name>(<params>) = <function> [fails <value>]"
bool ParseNative(const std::string& path, int line, const std::string& text, Native* n)
{
    n->line = line;
    std::string rest = Trim(text.substr(6));
    if (rest.compare(0, 7, "static ") == 0) {
        n->bStatic = true;
        rest = Trim(rest.substr(7));
    }
    const size_t open = rest.find('(');
    const size_t close = rest.find(')');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        Fail(path, line, "a native is written <type> <Name>(<type> <name>, ...) = <function>");
        return false;
    }
    std::istringstream head(rest.substr(0, open));
    std::string extra;
    head >> n->ret >> n->name;
    if (head >> extra || n->ret.empty() || n->name.empty()) {
        Fail(path, line, "a native is written <type> <Name>(<type> <name>, ...) = <function>");
        return false;
    }
    if (Descriptor(n->ret, true).empty()) {
        Fail(path, line, "unknown type " + n->ret + " (void, boolean, int, float, String, Object, float[])");
        return false;
    }
    if (!IsIdentifier(n->name)) {
        Fail(path, line, "the native's name " + n->name + " is no Java name");
        return false;
    }
    const std::string list = Trim(rest.substr(open + 1, close - open - 1));
    std::set<std::string> names;
    if (!list.empty()) {
        std::istringstream items(list);
        std::string item;
        while (std::getline(items, item, ',')) {
            std::istringstream words(Trim(item));
            Param p;
            words >> p.type >> p.name;
            if (words >> extra || p.name.empty()) {
                Fail(path, line, "a parameter is written <type> <name>: \"" + Trim(item) + "\"");
                return false;
            }
            if (Descriptor(p.type, false).empty()) {
                Fail(path, line, "unknown parameter type " + p.type + " (boolean, int, float, String, Object, float[])");
                return false;
            }
            if (!IsIdentifier(p.name) || IsJavaKeyword(p.name)) {
                Fail(path, line, "the parameter name " + p.name + " is no Java name");
                return false;
            }
            if (!names.insert(p.name).second) {
                Fail(path, line, "the parameter name " + p.name + " is given twice");
                return false;
            }
            n->params.push_back(p);
        }
    }
    std::istringstream tail(rest.substr(close + 1));
    std::string eq, word;
    tail >> eq >> n->function;
    if (eq != "=" || !IsIdentifier(n->function)) {
        Fail(path, line, "the native's C++ function follows its parameters: ... ) = <function>");
        return false;
    }
    if (tail >> word) {
        if (word != "fails" || !(tail >> n->fails) || (tail >> extra)) {
            Fail(path, line, "after the function only \"fails <value>\" may follow");
            return false;
        }
        const bool bOk = (n->ret == "boolean" && (n->fails == "true" || n->fails == "false")) ||
                         (n->ret == "int" && IsInt(n->fails)) ||
                         (n->ret == "float" && (IsFloat(n->fails) || IsInt(n->fails)));
        if (!bOk) {
            Fail(path, line, "\"fails " + n->fails + "\" is no " + n->ret +
                                 " value (only boolean, int and float natives name one; the others answer null or nothing)");
            return false;
        }
    }
    return true;
}

bool Read(const std::string& path, Decl* d)
{
    std::ifstream in(path);
    if (!in) {
        Fail(path, 0, "cannot be read");
        return false;
    }
    d->path = path;
    std::string stem = path.substr(path.find_last_of('/') + 1);
    stem = stem.substr(0, stem.find('.'));
    std::string text;
    int line = 0;
    std::string table;
    Native* pOpen = nullptr;  // the native whose indented lines may follow
    std::map<std::string, int> seen;  // name and signature -> line
    while (std::getline(in, text)) {
        ++line;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        const std::string t = Trim(text);
        if (t.empty() || t[0] == '#') continue;
        if (std::isspace(static_cast<unsigned char>(text[0]))) {
            if (!pOpen) {
                Fail(path, line, "an indented line belongs to the native above it");
                continue;
            }
            if (t.compare(0, 11, "on failure:") == 0) {
                if (pOpen->meaning.empty()) Fail(path, line, "the meaning comes before \"on failure:\"");
                if (!pOpen->failure.empty()) Fail(path, line, "one \"on failure:\" line a native");
                pOpen->failure = Trim(t.substr(11));
            } else if (pOpen->meaning.empty()) {
                pOpen->meaning = t;
            } else {
                Fail(path, line, "a native's meaning is one line");
            }
            continue;
        }
        if (pOpen && pOpen->meaning.empty()) Fail(path, pOpen->line, "the native " + pOpen->name + " has no meaning line");
        pOpen = nullptr;
        std::istringstream words(t);
        std::string key;
        words >> key;
        if (key == "class") {
            std::string name, ext, base, extra;
            words >> name >> ext >> base;
            if (!d->className.empty()) Fail(path, line, "one class a file");
            if (name != stem) Fail(path, line, "the class " + name + " is declared in " + stem + ".natives");
            if (!ext.empty() && (ext != "extends" || !IsIdentifier(base) || (words >> extra)))
                Fail(path, line, "class <Name> [extends <Base>]");
            d->className = name;
            d->base = base;
        } else if (key == "about") {
            d->about += (d->about.empty() ? "" : " ") + Trim(t.substr(5));
        } else if (key == "java") {
            d->members.push_back(Trim(t.substr(4)));
        } else if (key == "table") {
            std::string extra;
            words >> table;
            if (!IsIdentifier(table) || (words >> extra)) Fail(path, line, "table <C++ array>");
            bool bKnown = false;
            for (const std::string& x : d->tables) bKnown = bKnown || x == table;
            if (bKnown) Fail(path, line, "the table " + table + " is named twice");
            d->tables.push_back(table);
            d->tableLine[table] = line;
        } else if (key == "native") {
            Native n;
            if (!ParseNative(path, line, t, &n)) continue;
            if (table.empty()) {
                Fail(path, line, "a native comes after the table line it belongs to");
                continue;
            }
            const std::string id = n.name + " " + Signature(n);
            if (seen.count(id)) {
                Fail(path, line, n.name + Signature(n) + " is declared twice (line " + std::to_string(seen[id]) + ")");
                continue;
            }
            seen[id] = line;
            n.table = table;
            d->natives.push_back(n);
            pOpen = &d->natives.back();
        } else {
            Fail(path, line, "unknown line \"" + key + "\" (class, about, java, table, native)");
        }
    }
    if (pOpen && pOpen->meaning.empty()) Fail(path, pOpen->line, "the native " + pOpen->name + " has no meaning line");
    if (d->className.empty()) Fail(path, line, "no class line");
    for (const std::string& x : d->tables) {
        bool bUsed = false;
        for (const Native& n : d->natives) bUsed = bUsed || n.table == x;
        if (!bUsed) Fail(path, d->tableLine[x], "the table " + x + " has no natives");
    }
    return !bFailed;
}

// Text for a Javadoc comment: HTML's own characters escaped, `word` as code,
// and nothing that would end the comment or start a tag.
std::string Doc(const std::string& s)
{
    std::string out;
    bool bCode = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '`') {
            out += bCode ? "</code>" : "<code>";
            bCode = !bCode;
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '&') {
            out += "&amp;";
        } else if (c == '@') {
            out += "&#64;";
        } else if (c == '{' || c == '}') {
            out += c == '{' ? "&#123;" : "&#125;";
        } else if (c == '/' && i > 0 && s[i - 1] == '*') {
            out += "&#47;";
        } else {
            out += c;
        }
    }
    if (bCode) out += "</code>";
    return out;
}

std::string Sentence(std::string s)
{
    if (!s.empty() && s.back() != '.') s += '.';
    return s;
}

// What a refused call answers, for the documentation.
std::string RefusedValue(const Native& n)
{
    if (!n.fails.empty()) return n.fails;
    if (n.ret == "boolean") return "false";
    if (n.ret == "int") return "0";
    if (n.ret == "float") return "-1.0";
    return "null";
}

std::string JavaOf(const Decl& d)
{
    std::ostringstream o;
    o << "// Made by the build from java/interface/" << d.className
      << ".natives (tools/natives/mknatives.cpp): change that file, not this one.\n\n";
    o << "/**\n * " << Doc(Sentence(d.about)) << "\n";
    if (!d.natives.empty()) {
        o << " *\n * <p>Its natives answer only on the game's thread, while the game runs its scripts"
             " (in events, constructors and timers). Called from a thread of the script's own,"
             " or given a float that is no number or infinite (alone or in a <code>float[]</code>),"
             " a native does nothing and answers its failure value: the one its documentation"
             " names for a boolean, int or float, null for a String, Object or <code>float[]</code>."
             " A String argument is cut to 31 characters unless a native says otherwise; a"
             " <code>float[]</code> argument gives its first three elements (x, y, z with z up;"
             " or angles in degrees; or a colour), and a null or shorter one fails the native.\n";
    }
    o << " */\n";
    o << "public class " << d.className << (d.base.empty() ? "" : " extends " + d.base) << " {\n";
    for (const std::string& m : d.members) o << "    " << m << "\n";
    for (const Native& n : d.natives) {
        o << "\n    /**\n     * " << Doc(Sentence(n.meaning)) << "\n";
        if (n.ret != "void" || !n.failure.empty()) {
            o << "     *\n     * <p>";
            if (!n.failure.empty())
                o << "On failure: " << Doc(Sentence(n.failure));
            else
                o << "On failure: " << Doc(RefusedValue(n)) << ".";
            if (n.ret != "void" && !n.failure.empty() && (n.ret == "String" || n.ret == "Object" || n.ret == "float[]"))
                o << " Refused: null.";
            else if (n.ret != "void" && !n.failure.empty() && n.failure.compare(0, RefusedValue(n).size(), RefusedValue(n)) != 0)
                o << " Refused: " << RefusedValue(n) << ".";
            o << "\n";
        }
        o << "     */\n    public " << (n.bStatic ? "static " : "") << "native " << n.ret << " " << n.name << "(";
        for (size_t i = 0; i < n.params.size(); ++i)
            o << (i ? ", " : "") << n.params[i].type << " " << n.params[i].name;
        o << ");\n";
    }
    o << "}\n";
    return o.str();
}

std::string FailureLiteral(const Native& n)
{
    if (n.ret != "float") return n.fails;
    std::string v = n.fails;
    if (v.find('.') == std::string::npos) v += ".0";
    return v + "f";
}

std::string RowsOf(const Decl& d, const std::string& table)
{
    std::ostringstream o;
    o << "// Made by the build from java/interface/" << d.className
      << ".natives (tools/natives/mknatives.cpp): the rows of " << table << ".\n";
    for (const Native& n : d.natives) {
        if (n.table != table) continue;
        if (n.fails.empty())
            o << "SCRIPT_NATIVE(\"" << n.name << "\", \"" << Signature(n) << "\", " << n.function << "),\n";
        else
            o << "SCRIPT_NATIVE_FAILS(\"" << n.name << "\", \"" << Signature(n) << "\", " << n.function << ", "
              << FailureLiteral(n) << "),\n";
    }
    return o.str();
}

// Writes only what changed, so an edit of one class does not rebuild the others.
bool Write(const std::string& path, const std::string& text)
{
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::ostringstream old;
            old << in.rdbuf();
            if (old.str() == text) return true;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "mknatives: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: mknatives <java folder> <rows folder> <Class.natives>...\n");
        return 2;
    }
    std::vector<Decl> decls(static_cast<size_t>(argc - 3));
    std::map<std::string, std::string> tableOwner;
    std::map<std::string, std::string> functionOwner;
    for (int i = 3; i < argc; ++i) {
        Decl& d = decls[static_cast<size_t>(i - 3)];
        Read(argv[i], &d);
        for (const std::string& t : d.tables) {
            if (tableOwner.count(t)) Fail(d.path, 0, "the table " + t + " is filled in " + tableOwner[t] + " too");
            tableOwner[t] = d.path;
        }
        // One C++ function answers one native: the shared entry names a
        // refused native by its row's function, and a row that named
        // another's would run the wrong code with the wrong arguments.
        for (const Native& n : d.natives) {
            if (functionOwner.count(n.function))
                Fail(d.path, n.line, "the function " + n.function + " answers " + functionOwner[n.function] + " already");
            functionOwner[n.function] = d.className + "." + n.name;
        }
    }
    if (bFailed) return 1;
    const std::string javaDir = argv[1];
    const std::string rowsDir = argv[2];
    for (const Decl& d : decls) {
        if (!Write(javaDir + "/" + d.className + ".java", JavaOf(d))) return 1;
        for (const std::string& t : d.tables)
            if (!Write(rowsDir + "/" + t + ".inc", RowsOf(d, t))) return 1;
    }
    return 0;
}
