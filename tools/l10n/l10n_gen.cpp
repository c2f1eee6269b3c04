// l10n_gen: turns the message files of app/l10n/ into the C++ message catalog.
//
//   l10n_gen <message dir> <output dir> <locale> [<locale> ...]
//
// The first locale named must be "en", the source locale that defines every message (its
// key, kind and arguments). Every other locale gives the texts it has; a message it lacks
// falls back at run time (zh_Hant to zh, everything to English). Written files:
//   app_localizations_gen.h     class AppLocalizations, one typed member per message, and
//                               one implementation class per locale
//   app_localizations_gen.cpp   createCatalog and the message index
//   app_localizations_<loc>.cpp one table of texts per locale
//   l10n_qml.h, l10n_qml.cpp    the QML singleton L10n with the same members
//   missing_messages.txt        what every locale still lacks (also printed as warnings)
// An unknown key, a signature that differs from English, an unknown placeholder or a stray
// brace is an error: the build stops with the file and line.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The order is part of the output: a form's position here is its index in Message::forms and its
// offset within the message's six slots. The checks for the required "other" form rely on it being
// at index 5.
const char* const kFormNames[6] = {"zero", "one", "two", "few", "many", "other"};

// Equality covers type and name. Since argument lists are compared in order, a locale that renames
// or reorders an argument does not match English.
struct Arg {
  std::string type;  // "int" or "String"
  std::string name;
  bool operator==(const Arg&) const = default;
};

// One entry of a message file. Either `text` or `forms` is filled, depending on `plural`; an unset
// form is one the locale does not give, which differs from a form with an empty text.
struct Message {
  std::string key;
  std::vector<Arg> args;
  bool plural = false;
  std::string text;                                // fixed and joined messages
  std::optional<std::string> forms[6];             // plural messages
  std::string comment;                             // the group heading above it
  int line = 0;
};

// One parsed message file. `index` maps a key to its position in `messages`; positions stay valid
// while the vector grows, which pointers would not.
struct Catalog {
  std::string locale;
  std::string path;
  std::vector<Message> messages;
  std::map<std::string, std::size_t> index;
};

// The error type for everything wrong with the input or the files; main catches it, prints its
// text and returns 1.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& path, int line, const std::string& what) {
  throw Failure(path + ":" + std::to_string(line) + ": error: " + what);
}

// Removes spaces and tabs only. A blank string gives an empty result, which readCatalog uses to
// skip empty lines.
std::string trim(const std::string& s) {
  const auto a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  const auto b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// Keys and argument names are written unchanged into C++ and QML as member and parameter names.
// The first character must be a letter, so a leading underscore is refused too. The casts are
// needed because the character functions are undefined for negative char values.
bool isIdentifier(const std::string& s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])))) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// The text between the first and the last double quote; what precedes it is returned in `head`.
std::string quoted(const std::string& path, int line, const std::string& s, std::string& head) {
  // Searching from both ends lets a text contain quotes without escaping: key = "say "hi"" gives
  // say "hi". If both searches find the same quote, the closing one is missing.
  const auto a = s.find('"');
  const auto b = s.rfind('"');
  if (a == std::string::npos || b == a) fail(path, line, "a text must stand in double quotes");
  if (!trim(s.substr(b + 1)).empty()) fail(path, line, "nothing may follow the closing quote");
  head = s.substr(0, a);
  const std::string text = s.substr(a + 1, b - a - 1);
  if (text.find('\t') != std::string::npos) fail(path, line, "a text holds no tab");
  return text;
}

// Splits at commas and reads two words from each item; a third word is an error. An empty list
// yields no items, so "key()" is refused by the count check at the end: a message without
// arguments is written without parentheses.
std::vector<Arg> parseArgs(const std::string& path, int line, const std::string& list) {
  std::vector<Arg> args;
  std::stringstream in(list);
  std::string item;
  while (std::getline(in, item, ',')) {
    std::stringstream words(trim(item));
    Arg a;
    words >> a.type >> a.name;
    std::string extra;
    if (words >> extra || (a.type != "int" && a.type != "String") || !isIdentifier(a.name))
      fail(path, line, "an argument is \"int name\" or \"String name\", not \"" + trim(item) + "\"");
    for (const Arg& b : args)
      if (b.name == a.name) fail(path, line, "argument " + a.name + " named twice");
    args.push_back(a);
  }
  if (args.empty() || args.size() > 4) fail(path, line, "a message takes one to four arguments");
  return args;
}

// key, key(args) or key(args) plural; the rest of the header line is given in `rest`.
void parseSignature(const std::string& path, int line, std::string head, Message& m) {
  head = trim(head);
  // The suffix is removed first so that the closing parenthesis is the last character when the
  // argument list is parsed. "days(int n) plural" becomes "days(int n)" with `plural` set. The
  // comparison needs the space, so a key that merely ends in "plural" is left alone.
  if (head.size() > 7 && head.compare(head.size() - 7, 7, " plural") == 0) {
    m.plural = true;
    head = trim(head.substr(0, head.size() - 7));
  }
  const auto open = head.find('(');
  if (open != std::string::npos) {
    if (head.back() != ')') fail(path, line, "unclosed argument list");
    // The length leaves out both parentheses: for "a(int n)", 8 characters with the opening one at
    // 1, it is 8 - 1 - 2 = 5, which gives "int n".
    m.args = parseArgs(path, line, head.substr(open + 1, head.size() - open - 2));
    head = trim(head.substr(0, open));
  }
  if (!isIdentifier(head)) fail(path, line, "\"" + head + "\" is not a message key");
  m.key = head;
  // The generated member passes its first argument to `plural()` as the number that selects the
  // form, so that argument must be an int.
  if (m.plural && (m.args.empty() || m.args[0].type != "int"))
    fail(path, line, "a plural message takes an int count as its first argument");
}

// Placeholders must name arguments; no other brace may stand in a text.
void checkPlaceholders(const std::string& path, int line, const Message& m, const std::string& text) {
  // Jumping to the closing brace after each valid placeholder means that any '}' the loop meets
  // has no partner. A nested brace such as "{a{b}" is caught as the unknown name "a{b". indexed()
  // relies on this check having passed.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '}') fail(path, line, "stray '}'");
    if (text[i] != '{') continue;
    const auto close = text.find('}', i);
    if (close == std::string::npos) fail(path, line, "stray '{'");
    const std::string name = text.substr(i + 1, close - i - 1);
    const bool known = std::any_of(m.args.begin(), m.args.end(), [&](const Arg& a) { return a.name == name; });
    if (!known) fail(path, line, "{" + name + "} is not an argument of " + m.key);
    i = close;
  }
}

// Reads the file line by line and carries two things from line to line: the latest heading and the
// plural message still collecting forms. Indentation decides the meaning of a line: an indented
// one is a form of the open plural message, one at the margin starts a new message. The first
// error ends the reading.
Catalog readCatalog(const std::string& path, const std::string& locale) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure(path + ": error: cannot read the message file");
  Catalog c;
  c.locale = locale;
  c.path = path;
  std::string raw;
  int line = 0;
  std::string heading;
  // Points into c.messages, so it may only be used while nothing is added to that vector. It is
  // cleared before each new message and set again after the insertion.
  Message* open = nullptr;  // the plural message whose forms follow
  while (std::getline(in, raw)) {
    ++line;
    // The file is opened in binary mode, so a Windows line ending leaves a '\r' that trim() would
    // not remove.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const std::string t = trim(raw);
    if (t.empty()) continue;
    if (t[0] == '#') {
      // Only "# " followed by text sets the heading, which then applies to all messages until the
      // next one. Other lines starting with '#' are skipped and leave it unchanged.
      if (t.size() > 2 && t[1] == ' ') heading = t.substr(2);
      continue;
    }
    // Tests the untrimmed line, because trimming has already removed the indentation from `t`.
    if (raw[0] == ' ' || raw[0] == '\t') {
      if (!open) fail(path, line, "a plural form must follow a plural message");
      std::string head;
      const std::string text = quoted(path, line, t, head);
      head = trim(head);
      if (head.empty() || head.back() != '=') fail(path, line, "a form reads: one = \"...\"");
      const std::string form = trim(head.substr(0, head.size() - 1));
      const auto* f = std::find(std::begin(kFormNames), std::end(kFormNames), form);
      if (f == std::end(kFormNames)) fail(path, line, "unknown plural form \"" + form + "\"");
      auto& slot = open->forms[f - std::begin(kFormNames)];
      if (slot) fail(path, line, "form " + form + " given twice");
      // Forms are checked against the arguments of the message they belong to, whose header has
      // already been parsed.
      checkPlaceholders(path, line, *open, text);
      slot = text;
      continue;
    }
    // The forms of a plural message are known to be complete only when the next message starts or
    // the file ends, so the required form is checked here and once more after the loop. The error
    // names the line of the message, not the current one.
    if (open && !open->forms[5]) fail(path, open->line, open->key + ": a plural message gives its other form");
    open = nullptr;
    Message m;
    m.line = line;
    m.comment = heading;
    // A line at the margin without a quote can only be the header of a plural message; its texts
    // follow on indented lines.
    if (t.find('"') == std::string::npos) {
      parseSignature(path, line, t, m);
      if (!m.plural) fail(path, line, "a message without a text must be a plural message");
    } else {
      std::string head;
      m.text = quoted(path, line, t, head);
      head = trim(head);
      if (head.empty() || head.back() != '=') fail(path, line, "a message reads: key = \"...\"");
      parseSignature(path, line, head.substr(0, head.size() - 1), m);
      if (m.plural) fail(path, line, "a plural message gives its texts as forms on the lines below");
      checkPlaceholders(path, line, m, m.text);
    }
    // The position is recorded before the insertion, when the current size is exactly the index
    // the new message will get.
    if (c.index.count(m.key)) fail(path, line, m.key + " is defined twice");
    c.index[m.key] = c.messages.size();
    c.messages.push_back(std::move(m));
    // The address is taken after the insertion, since adding an element can move the whole vector.
    if (c.messages.back().plural) open = &c.messages.back();
  }
  if (open && !open->forms[5]) fail(path, open->line, open->key + ": a plural message gives its other form");
  return c;
}

// Checks a locale against English: known keys, the same signatures.
void checkAgainst(const Catalog& en, const Catalog& c) {
  // Goes through the locale's messages only, so a key that English has and the locale lacks passes
  // here and is reported later as missing.
  for (const Message& m : c.messages) {
    auto it = en.index.find(m.key);
    if (it == en.index.end()) fail(c.path, m.line, m.key + " is not a message (no such key in en)");
    const Message& e = en.messages[it->second];
    // Argument names have to match as well, because localeSource() turns placeholders into
    // positions using the English argument list.
    if (e.args != m.args || e.plural != m.plural)
      fail(c.path, m.line, m.key + ": kind or arguments differ from en");
  }
}

// A C++ literal of the text; "\n" in a message file stands for a line break.
std::string literal(const std::string& s) {
  // The two characters of a written \n are kept as they are, so the C++ compiler turns them into a
  // line break. Any other backslash and every quote gets a backslash in front and appears
  // literally. A backslash at the very end is escaped the same way, so it cannot swallow the
  // closing quote.
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char ch = s[i];
    if (ch == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
      out += "\\n";
      ++i;
      continue;
    }
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + '"';
}

// "{name}" becomes "{i}", the argument's position, so the run time needs no names.
std::string indexed(const Message& m, const std::string& text) {
  // With the arguments (step, total), "{total}: {step}" becomes "{1}: {0}", so a translation may
  // use them in any order or repeat them. The search for the closing brace is not tested here
  // because checkPlaceholders() has already refused texts without one.
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '{') {
      out += text[i];
      continue;
    }
    const auto close = text.find('}', i);
    const std::string name = text.substr(i + 1, close - i - 1);
    for (std::size_t a = 0; a < m.args.size(); ++a)
      if (m.args[a].name == name) out += "{" + std::to_string(a) + "}";
    i = close;
  }
  return out;
}

// An underscore is dropped and the letter after it made upper case: "zh_Hant" gives
// AppLocalizationsZhHant and "en" gives AppLocalizationsEn.
std::string className(const std::string& locale) {
  std::string n = "AppLocalizations";
  bool upper = true;
  for (char ch : locale) {
    if (ch == '_') {
      upper = true;
      continue;
    }
    n += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
    upper = false;
  }
  return n;
}

std::string tableName(const std::string& locale) { return "kTable_" + locale; }

// Shared by the catalog class, the QML class and its definitions, so the signatures of all three
// agree.
std::string paramList(const Message& m) {
  std::string s;
  for (const Arg& a : m.args) {
    if (!s.empty()) s += ", ";
    s += a.type == "int" ? "int " + a.name : "const QString& " + a.name;
  }
  return s;
}

// With `asText` every argument becomes a QString, as the list handed to `joined()` and `plural()`
// needs. Without it the bare names are given, for the QML methods that pass their parameters on to
// the catalog.
std::string argList(const Message& m, bool asText) {
  std::string s;
  for (const Arg& a : m.args) {
    if (!s.empty()) s += ", ";
    if (!asText) s += a.name;
    else s += a.type == "int" ? "QString::number(" + a.name + ")" : a.name;
  }
  return s;
}

// Leaves an identical file untouched, so its modification time stays the same and a build that
// goes by times does not recompile its users. The inner block closes the reading stream before the
// file is opened for writing.
void writeIfChanged(const fs::path& path, const std::string& content) {
  {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      std::stringstream old;
      old << in.rdbuf();
      if (old.str() == content) return;
    }
  }
  std::ofstream out(path, std::ios::binary);
  out << content;
  if (!out) throw Failure(path.string() + ": error: cannot write");
}

// Where each message's texts sit in the flat tables. `slot` runs parallel to the English message
// list, and `slots` is the total length of every table.
struct Layout {
  std::vector<int> slot;  // first slot of each message
  int slots = 0;
};

// A fixed or joined message takes one slot and a plural one six. For a fixed, a plural and another
// fixed message the first slots are 0, 1 and 7, with 8 in all.
Layout layoutOf(const Catalog& en) {
  Layout l;
  for (const Message& m : en.messages) {
    l.slot.push_back(l.slots);
    l.slots += m.plural ? 6 : 1;
  }
  return l;
}

const char* const kBanner = "// Generated by l10n_gen from app/l10n/*.msg; edit those files, not this one.\n";

// Writes the slot numbers straight into the member bodies, so header and locale tables only fit
// together when they come from the same Layout.
std::string header(const Catalog& en, const Layout& l, const std::vector<std::string>& locales) {
  std::ostringstream o;
  o << kBanner << "#pragma once\n#include <QString>\n#include <memory>\n\n#include \"app/shell/app_localizations_base.h\"\n\n";
  o << "namespace veltrisa {\n\n";
  o << "// The catalog of user-visible messages: one member per message, the same in every locale.\n";
  o << "class AppLocalizations : public l10n::CatalogBase {\n public:\n";
  std::string heading;
  for (std::size_t i = 0; i < en.messages.size(); ++i) {
    const Message& m = en.messages[i];
    // The heading is written only when it differs from that of the message before, so a group of
    // messages shares one comment line.
    if (m.comment != heading) {
      heading = m.comment;
      o << "\n  // " << heading << "\n";
    }
    // The count is passed twice: as a number to select the form, and converted to text within the
    // list so that a form can show it as "{0}".
    if (m.plural)
      o << "  QString " << m.key << "(" << paramList(m) << ") const { return plural(" << l.slot[i] << ", "
        << m.args[0].name << ", {" << argList(m, true) << "}); }\n";
    else if (!m.args.empty())
      o << "  QString " << m.key << "(" << paramList(m) << ") const { return joined(" << l.slot[i] << ", {"
        << argList(m, true) << "}); }\n";
    else
      o << "  QString " << m.key << "() const { return text(" << l.slot[i] << "); }\n";
  }
  o << "\n protected:\n  using l10n::CatalogBase::CatalogBase;\n};\n\n";
  // The classes appear in the order of the locales on the command line. Since the zh_Hant class
  // derives from the zh class, zh must be named before zh_Hant or the generated header does not
  // compile.
  for (const std::string& loc : locales) {
    const std::string cls = className(loc);
    if (loc == "zh_Hant") {
      o << "class " << cls << " : public AppLocalizationsZh {\n public:\n  " << cls << "();\n};\n";
    } else if (loc == "zh") {
      // The extra protected constructor lets the derived zh_Hant class hand its own table to the
      // base instead of the zh table.
      o << "class " << cls << " : public AppLocalizations {\n public:\n  " << cls << "();\n\n protected:\n  explicit "
        << cls << "(const l10n::LocaleTable& table) : AppLocalizations(table) {}\n};\n";
    } else {
      o << "class " << cls << " : public AppLocalizations {\n public:\n  " << cls << "();\n};\n";
    }
  }
  o << "\nnamespace l10n {\n\n";
  o << "inline constexpr int kMessageCount = " << en.messages.size() << ";\n";
  o << "inline constexpr int kSlotCount = " << l.slots << ";\n";
  o << "// Every message by key, in catalog order.\nextern const MessageInfo kMessages[kMessageCount];\n";
  o << "// The locale names of the implementations, in the catalog's order.\ninline constexpr const char* kLocaleNames[] = {";
  for (std::size_t i = 0; i < locales.size(); ++i) o << (i ? ", " : "") << literal(locales[i]);
  o << "};\n";
  o << "// A new implementation for a canonical locale name (\"de\", \"zh_Hant\"), or null for any other.\n";
  o << "std::shared_ptr<const AppLocalizations> createCatalog(const QString& localeName);\n";
  for (const std::string& loc : locales) o << "extern const LocaleTable " << tableName(loc) << ";\n";
  o << "\n}  // namespace l10n\n}  // namespace veltrisa\n";
  return o.str();
}

std::string indexSource(const Catalog& en, const Layout& l, const std::vector<std::string>& locales) {
  std::ostringstream o;
  o << kBanner << "#include \"app_localizations_gen.h\"\n\nnamespace veltrisa::l10n {\n\n";
  o << "const MessageInfo kMessages[kMessageCount] = {\n";
  for (std::size_t i = 0; i < en.messages.size(); ++i) {
    const Message& m = en.messages[i];
    // The kind tells the three shapes apart: plural, fixed text, or text with arguments.
    const char* kind = m.plural ? "Kind::plural" : m.args.empty() ? "Kind::text" : "Kind::args";
    o << "    {" << literal(m.key) << ", " << kind << ", " << m.args.size() << ", " << l.slot[i] << "},\n";
  }
  o << "};\n\nstd::shared_ptr<const AppLocalizations> createCatalog(const QString& localeName) {\n";
  // One exact comparison per locale. The generated function does not try a parent locale for an
  // unknown name; it returns null.
  for (const std::string& loc : locales)
    o << "  if (localeName == QLatin1String(" << literal(loc) << ")) return std::make_shared<" << className(loc)
      << ">();\n";
  o << "  return nullptr;\n}\n\n}  // namespace veltrisa::l10n\n";
  return o.str();
}

// Writes the table in the order of the English messages, not of the locale's own file, because the
// slot numbers come from English. A text the locale lacks becomes nullptr, and the table carries a
// pointer to its parent for the fallback.
std::string localeSource(const Catalog& en, const Layout& l, const Catalog& c, const std::string& parent) {
  std::ostringstream o;
  o << kBanner << "#include \"app_localizations_gen.h\"\n\nnamespace veltrisa {\nnamespace l10n {\nnamespace {\n\n";
  o << "const char* const kSlots[kSlotCount] = {\n";
  for (std::size_t i = 0; i < en.messages.size(); ++i) {
    const Message& e = en.messages[i];
    auto it = c.index.find(e.key);
    const Message* m = it == c.index.end() ? nullptr : &c.messages[it->second];
    o << "    // " << e.key << "\n";
    if (e.plural) {
      // All six entries are written even if the whole message is missing; leaving any out would
      // shift every later text to a wrong slot.
      for (int f = 0; f < 6; ++f) {
        if (m && m->forms[f]) o << "    " << literal(indexed(e, *m->forms[f])) << ",\n";
        else o << "    nullptr,\n";
      }
    } else {
      o << "    " << (m ? literal(indexed(e, m->text)) : std::string("nullptr")) << ",\n";
    }
  }
  o << "};\n\n}  // namespace\n\n";
  // English passes an empty parent and gets nullptr, which ends the fallback chain; zh_Hant leads
  // to zh and from there to en.
  o << "const LocaleTable " << tableName(c.locale) << "{" << literal(c.locale) << ", kSlots, "
    << (parent.empty() ? std::string("nullptr") : "&" + tableName(parent)) << "};\n\n}  // namespace l10n\n\n";
  const std::string cls = className(c.locale);
  if (c.locale == "zh_Hant")
    o << cls << "::" << cls << "() : AppLocalizationsZh(l10n::" << tableName(c.locale) << ") {}\n";
  else
    o << cls << "::" << cls << "() : AppLocalizations(l10n::" << tableName(c.locale) << ") {}\n";
  o << "\n}  // namespace veltrisa\n";
  (void)l;
  return o.str();
}

// Messages without arguments become properties that share the one `changed` signal. Plural
// messages and those with arguments need values from the caller, so they become invokable methods
// instead.
std::string qmlHeader(const Catalog& en) {
  std::ostringstream o;
  o << kBanner << "#pragma once\n#include <QObject>\n#include <QString>\n#include <QtQml/qqmlregistration.h>\n\n";
  o << "class QQmlEngine;\nclass QJSEngine;\n\nnamespace veltrisa {\n\n";
  o << "// The current catalog for QML. Fixed messages are properties that follow the language\n"
       "// (L10n.atlasTools); messages with arguments are methods (L10n.tourStep(2, 5)). A binding\n"
       "// that calls a method reads it through `current` (L10n.current.tourStep(2, 5)) so that it\n"
       "// is evaluated again when the language or the content translations change.\n";
  o << "class L10n : public QObject {\n  Q_OBJECT\n  QML_ELEMENT\n  QML_SINGLETON\n";
  o << "  Q_PROPERTY(veltrisa::L10n* current READ current NOTIFY changed)\n";
  o << "  Q_PROPERTY(QString localeName READ localeName NOTIFY changed)\n";
  for (const Message& m : en.messages)
    if (!m.plural && m.args.empty()) o << "  Q_PROPERTY(QString " << m.key << " READ " << m.key << " NOTIFY changed)\n";
  o << "\n public:\n  static L10n& instance();\n  static L10n* create(QQmlEngine*, QJSEngine*);\n";
  o << "  L10n* current() { return this; }\n  QString localeName() const;\n\n";
  for (const Message& m : en.messages) {
    if (!m.plural && m.args.empty()) o << "  QString " << m.key << "() const;\n";
    else o << "  Q_INVOKABLE QString " << m.key << "(" << paramList(m) << ") const;\n";
  }
  o << "\n signals:\n  void changed();\n\n private:\n  L10n();\n};\n\n}  // namespace veltrisa\n";
  return o.str();
}

// Each method calls `catalogOf()` anew instead of keeping a catalog, so it answers from whichever
// catalog is current at the time of the call.
std::string qmlSource(const Catalog& en) {
  std::ostringstream o;
  o << kBanner << "#include \"l10n_qml.h\"\n\n#include \"app/shell/app_localizations.h\"\n\nnamespace veltrisa {\n\n";
  o << "QString L10n::localeName() const { return catalogOf()->localeName(); }\n";
  for (const Message& m : en.messages) {
    o << "QString L10n::" << m.key << "(" << paramList(m) << ") const { return catalogOf()->" << m.key << "("
      << argList(m, false) << "); }\n";
  }
  o << "\n}  // namespace veltrisa\n";
  return o.str();
}

}  // namespace

// Returns 2 for too few arguments, 1 for a Failure and 0 otherwise, even if translations are
// missing. All message files are read and checked before the first output is written, so a faulty
// message leaves the previously generated files as they were.
int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: l10n_gen <message dir> <output dir> en [<locale> ...]\n";
    return 2;
  }
  try {
    const fs::path src = argv[1];
    const fs::path out = argv[2];
    std::vector<std::string> locales(argv + 3, argv + argc);
    if (locales[0] != "en") throw Failure("l10n_gen: error: the first locale must be en");
    fs::create_directories(out);

    std::map<std::string, Catalog> catalogs;
    for (const std::string& loc : locales) catalogs[loc] = readCatalog((src / (loc + ".msg")).string(), loc);
    // A reference into the map; every locale has been inserted by now, so the lookups by name
    // further down add nothing.
    const Catalog& en = catalogs["en"];
    for (const Message& m : en.messages) {
      const std::string path = en.path;
      if (m.plural) {
        // Every argument of an English message shows in its text (a form may leave the count out).
        continue;
      }
      // An argument that the English text never shows is refused. Translations are not held to
      // this: they may leave an argument out.
      for (const Arg& a : m.args)
        if (m.text.find("{" + a.name + "}") == std::string::npos)
          fail(path, m.line, m.key + ": the English text does not show {" + a.name + "}");
    }
    for (const auto& [loc, c] : catalogs)
      if (loc != "en") checkAgainst(en, c);

    // Computed once from English and used for the header, the index and every table, which keeps
    // their slot numbers in step.
    const Layout l = layoutOf(en);
    writeIfChanged(out / "app_localizations_gen.h", header(en, l, locales));
    writeIfChanged(out / "app_localizations_gen.cpp", indexSource(en, l, locales));
    for (const std::string& loc : locales) {
      // The generated source refers to the parent's table by name, so a run with zh_Hant needs zh
      // among its locales too.
      const std::string parent = loc == "en" ? "" : loc == "zh_Hant" ? "zh" : "en";
      writeIfChanged(out / ("app_localizations_" + loc + ".cpp"), localeSource(en, l, catalogs[loc], parent));
    }
    writeIfChanged(out / "l10n_qml.h", qmlHeader(en));
    writeIfChanged(out / "l10n_qml.cpp", qmlSource(en));

    // What each locale still lacks: a warning, never a failure.
    std::ostringstream missing;
    for (const std::string& loc : locales) {
      if (loc == "en") continue;
      const Catalog& c = catalogs[loc];
      std::vector<std::string> lacks;
      // Only whole messages are counted. A plural message that lacks some of its forms is not
      // listed, since having "other" is enough.
      for (const Message& m : en.messages)
        if (!c.index.count(m.key)) lacks.push_back(m.key);
      if (lacks.empty()) continue;
      const char* fallback = loc == "zh_Hant" ? "zh" : "en";
      std::string list;
      for (const std::string& k : lacks) list += (list.empty() ? "" : ", ") + k;
      missing << loc << " (" << lacks.size() << ", shown from " << fallback << "): " << list << "\n";
      std::cout << "l10n: warning: " << loc << " lacks " << lacks.size() << " of " << en.messages.size()
                << " messages (shown from " << fallback << "): " << list << "\n";
    }
    // Written even when nothing is missing, so an earlier list is replaced by an empty file once
    // the translations are complete.
    writeIfChanged(out / "missing_messages.txt", missing.str());
  } catch (const Failure& f) {
    std::cerr << f.what() << "\n";
    return 1;
  }
  return 0;
}
