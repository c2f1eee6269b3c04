#pragma once
// The desktop entry that registers the program as the handler of veltrisa: links, so
// that a link opened anywhere on the desktop (the sign-in redirect among them) starts the
// program with the link as its argument. The app writes it on its first run, and again
// when the program has moved; it then asks the desktop to make it the scheme's handler.
#include <QString>

namespace veltrisa::links {

inline constexpr const char* kDesktopFileName = "veltrisa.desktop";

// $XDG_DATA_HOME/applications, else ~/.local/share/applications.
QString defaultApplicationsDir();
// The entry's text for the given program path.
QString desktopEntryText(const QString& program);
// Writes the entry under `dir` unless it already holds exactly this text. Answers
// whether it wrote; `error` says why a write failed.
bool ensureDesktopEntry(const QString& dir, const QString& program, QString* error = nullptr);
// Asks the desktop (xdg-mime, update-desktop-database, when present) to use the entry
// for the scheme. Fixed arguments only.
void registerSchemeHandler(const QString& dir);

}  // namespace veltrisa::links
